#include "bellmor_clock_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using bellmor::ClockCalibration;
using bellmor::ClockSettings;
using bellmor::ComputeClockSettings;
using bellmor::kNominalCalibration;

std::string oneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

struct WorkedRow {
  float frequency;
  int x200, div;
  const char* tR;
  int sR1, sR2, sR3;
  const char* err;
};

// The reference table of the synthesis with the nominal calibration, row for row.
const WorkedRow kWorkedTable[] = {
    {7000000.0f, 0, 0, "28571.4", 7, 0, 31, "12.0"},
    {1000000.0f, 0, 0, "200000.0", 51, 0, 19, "36.2"},
    {400000.0f, 0, 0, "500000.0", 128, 0, 0, "0.0"},
    {100000.0f, 0, 0, "2000000.0", 255, 255, 199, "8.6"},
    {99999.0f, 0, 16, "200002.0", 51, 0, 19, "38.2"},
    {10000.0f, 0, 8, "200000.0", 51, 0, 19, "36.2"},
    {9999.0f, 0, 8, "200020.0", 51, 0, 20, "16.9"},
    {1000.0f, 0, 8, "2000000.0", 255, 255, 199, "8.6"},
    {999.9f, 16, 0, "1000100.0", 255, 1, 2, "21.6"},
    {5.0f, 16, 8, "2000000.0", 255, 255, 199, "8.6"},
};

TEST(ClockSynthesis, WorkedTableWithNominalCalibration) {
  for (const WorkedRow& row : kWorkedTable) {
    SCOPED_TRACE(row.frequency);
    const ClockSettings s = ComputeClockSettings(row.frequency, kNominalCalibration);
    EXPECT_EQ(s.x200, row.x200);
    EXPECT_EQ(s.div, row.div);
    EXPECT_EQ(oneDecimal(s.tR), row.tR);
    EXPECT_EQ(s.sR1, row.sR1);
    EXPECT_EQ(s.sR2, row.sR2);
    EXPECT_EQ(s.sR3, row.sR3);
    EXPECT_EQ(oneDecimal(s.err), row.err);
  }
}

TEST(ClockSynthesis, DividerAndRangeBoundaries) {
  // Just below 2 Mohm in double precision, yet stored as 2000000.0: divider 1 with R1 and R2 full.
  const ClockSettings at100k = ComputeClockSettings(100000.0f, kNominalCalibration);
  EXPECT_EQ(at100k.div, 0);
  EXPECT_EQ(at100k.tR, 2000000.0f);

  // The divider 10 resistance rounds to exactly 2 Mohm at 10 kHz, so divider 100 is taken there.
  EXPECT_EQ(ComputeClockSettings(10000.0f, kNominalCalibration).div, 8);
  EXPECT_EQ(ComputeClockSettings(std::nextafter(10000.0f, 2e4f), kNominalCalibration).div, 16);

  EXPECT_EQ(ComputeClockSettings(1000.0f, kNominalCalibration).x200, 0);
  EXPECT_EQ(ComputeClockSettings(999.9f, kNominalCalibration).x200, 16);
}

TEST(ClockSynthesis, ZeroHertzSetsEveryPotFull) {
  const ClockSettings s = ComputeClockSettings(0.0f, kNominalCalibration);
  EXPECT_EQ(s.x200, 16);
  EXPECT_EQ(s.div, 8);
  EXPECT_EQ(s.sR1, 255);
  EXPECT_EQ(s.sR2, 255);
  EXPECT_EQ(s.sR3, 255);
}

TEST(ClockSynthesis, FineTrimOfR2CountsOnlyWhenR2IsUsed) {
  const ClockCalibration trimmed{128, 16, 128, 24};
  // 1 MHz leaves R2 at 0: only R1's trim (16 / 8 = 2) is added to R3.
  const ClockSettings r2Unused = ComputeClockSettings(1000000.0f, trimmed);
  EXPECT_EQ(r2Unused.sR2, 0);
  EXPECT_EQ(r2Unused.sR3, ComputeClockSettings(1000000.0f, kNominalCalibration).sR3 + 2);
  // 999.9 Hz uses one step of R2: both trims (2 + 3) are added.
  const ClockSettings r2Used = ComputeClockSettings(999.9f, trimmed);
  EXPECT_EQ(r2Used.sR2, 1);
  EXPECT_EQ(r2Used.sR3, ComputeClockSettings(999.9f, kNominalCalibration).sR3 + 5);
}

TEST(ClockSynthesis, CalibrationStepsFollowTheCoarseValues) {
  // Coarse 64 doubles the step (7812.5 ohm): 200 kohm at 1 MHz takes 25 steps of R1.
  const ClockSettings s = ComputeClockSettings(1000000.0f, {64, 0, 128, 0});
  EXPECT_EQ(s.sR1, 25);
  EXPECT_FLOAT_EQ(s.aR1, 195312.5f);
}

// With coarse 160 a pot step is 3125 ohm, so the chain reaches 255 x 3125 x 2 + 10000 ohm, about
// 1.6 Mohm: a request whose nominal range aims higher moves to the next range that reaches.
TEST(ClockSynthesis, RangeMovesOnWhenTheCalibratedChainFallsShort) {
  const ClockCalibration low{160, 0, 160, 0};
  struct Case {
    float frequency;
    int x200, div;
    const char* tR;
  };
  const Case cases[] = {
      {400000.0f, 0, 0, "500000.0"},   // within reach: the nominal choice
      {100000.0f, 0, 16, "200000.0"},  // divider 1 would aim at 2 Mohm
      {12000.0f, 0, 8, "166666.7"},    // divider 10 would aim at 1.67 Mohm
      {1010.0f, 16, 0, "990099.0"},    // divider 100 would aim at 1.98 Mohm: x200, divider 1
      {1000.0f, 16, 0, "1000000.0"},
      {5.0f, 16, 8, "2000000.0"},  // no range reaches: the nominal choice stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    const ClockSettings s = ComputeClockSettings(c.frequency, low);
    EXPECT_EQ(s.x200, c.x200);
    EXPECT_EQ(s.div, c.div);
    EXPECT_EQ(oneDecimal(s.tR), c.tR);
  }
}

TEST(ClockSynthesis, CoarseZeroIsReadAsTheNominalCode) {
  for (const ClockCalibration& corrupt :
       {ClockCalibration{0, 0, 128, 0}, ClockCalibration{128, 0, 0, 0},
        ClockCalibration{0, 0, 0, 0}}) {
    for (float frequency : {7000000.0f, 400000.0f, 999.9f, 5.0f, 0.0f}) {
      SCOPED_TRACE(frequency);
      const ClockSettings s = ComputeClockSettings(frequency, corrupt);
      const ClockSettings nominal = ComputeClockSettings(frequency, kNominalCalibration);
      EXPECT_EQ(s.sR1, nominal.sR1);
      EXPECT_EQ(s.sR2, nominal.sR2);
      EXPECT_EQ(s.sR3, nominal.sR3);
      EXPECT_FALSE(std::isnan(s.aR1) || std::isnan(s.aR2) || std::isnan(s.err));
    }
  }
}

}  // namespace
