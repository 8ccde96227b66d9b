/*
 * Checks the cut-off limits of the filter types and the clock frequencies derived from the
 * channels' cut-offs. The range rule is tested twice, directly through IsFcOutOfRange and through
 * the form's own check on a whole board setting. The derivation tests start from eight equal
 * channels on clock 1, change a few of them, and compare what deriveClockFrequencies leaves in the
 * four clocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter_clocks.h"
#include "form_model.h"

namespace bellmor::config {
namespace {

TEST(FilterClocksTest, RangeCheckAcceptsBothLimitsAndRefusesWhatHasNoLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int filterType;
    double fc;
    bool out;
  } cases[] = {
      {0, 100000.0, false}, {0, 100000.01, true},  {0, 0.0, false},      {0, -0.01, true},
      {2, 39500.0, false},  {2, 39500.5, true},    {6, 333333.3, false}, {6, 333333.4, true},
      {7, 666666.6, false}, {13, 200000.0, false}, {13, 200000.1, true}, {14, 10.0, true},
      {-1, 10.0, true},     {1000001, 10.0, true}, {0, nan, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsFcOutOfRange(c.filterType, c.fc), c.out) << c.filterType << " " << c.fc;
}

BoardSetting allOnClock1(float fc) {
  BoardSetting s;
  for (float& clock : s.m_clockFrequency) clock = 100000.0f;
  for (float& v : s.m_fc) v = fc;
  return s;
}

// Goes through the check the form makes before it applies a setting; the callback just returns 0,
// so no board is needed.
bool anyFcOutOfRange(const BoardSetting& s) {
  return FormModel::asTyped(s).checkAndApply([](bool*) { return 0; }).refused();
}

TEST(FilterClocksTest, EveryChannelTakesPartInTheRangeCheck) {
  BoardSetting s = allOnClock1(1000.0f);
  EXPECT_FALSE(anyFcOutOfRange(s));
  // A bypassed channel on an external clock still counts.
  s.m_bypass[7] = 1;
  s.m_clockSource[7] = 4;
  // Floats near 100000 are 1/128 apart, so this is stored as 100000.0078125, still above the
  // limit.
  s.m_fc[7] = 100000.01f;
  EXPECT_TRUE(anyFcOutOfRange(s));
  s.m_fc[7] = 1000.0f;
  s.m_filterType[5] = 99;  // an index from a file that names no filter type
  EXPECT_TRUE(anyFcOutOfRange(s));
}

TEST(FilterClocksTest, LowestChannelOnEachClockDecidesItsFrequency) {
  BoardSetting s = allOnClock1(1000.0f);
  deriveClockFrequencies(s);
  // Channel 0 has ratio 50: 1000 x 50 = 50000.
  EXPECT_EQ(s.m_clockFrequency[0], 50000.0f);
  EXPECT_EQ(s.m_clockFrequency[1], 100000.0f);  // unused clocks keep their value

  s = allOnClock1(2000.0f);
  s.m_filterType[2] = s.m_filterType[3] = 6;  // 2F Bessel 33kHz, its cut-off derived by the form
  s.m_fc[2] = s.m_fc[3] = 666.67f;
  s.m_clockSource[4] = s.m_clockSource[5] = 2;
  s.m_filterType[4] = s.m_filterType[5] = 2;  // ratio 126.5823
  s.m_fc[4] = 100.0f;
  s.m_fc[5] = 5.0f;
  s.m_clockSource[6] = s.m_clockSource[7] = 5;  // external: sets no internal clock
  s.m_clockFrequency[3] = 20000.0f;
  s.m_bypass[0] = 1;  // bypassed channels decide like the others
  deriveClockFrequencies(s);
  // Channel 0 decides with 2000 x 50 = 100000; channels 2 and 3 would give 666.67 x 150 =
  // 100000.5.
  EXPECT_EQ(s.m_clockFrequency[0], 100000.0f);
  EXPECT_EQ(s.m_clockFrequency[1], 100000.0f);
  // Channel 4 decides with 12658.23 Hz, although channel 5 on the same clock has the lower
  // cut-off.
  EXPECT_EQ(s.m_clockFrequency[2], static_cast<float>(100.0f * 126.5823));
  EXPECT_EQ(s.m_clockFrequency[3], 20000.0f);
}

TEST(FilterClocksTest, ChannelWithoutAFilterTypeLeavesItsClockAlone) {
  BoardSetting s = allOnClock1(1000.0f);
  // Channel 0 still decides for clock 1: the next channel does not step in, or the clock would
  // become 50000.
  s.m_filterType[0] = -1;
  deriveClockFrequencies(s);
  EXPECT_EQ(s.m_clockFrequency[0], 100000.0f);
}

}  // namespace
}  // namespace bellmor::config
