// The analogue model: control-word decoding, each filter clock's output from its pots, board
// tolerances and the factory calibration.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/bellmor/clock_model.h"
#include "sim/bellmor/control_words.h"
#include "sim/bellmor/factory_calibration.h"

namespace {

using namespace sim::bellmor;

// Follows the analogue model in both directions: pot codes and tolerances become a resistance and
// then a frequency, and raw control words become channels, filter pairs and a pacer setting.
// Seeded draws supply boards with imperfect pots, and the same draw feeds the factory calibration,
// whose bytes go back through the frequency formula to show that they cancel that board's errors.
// The tests share no state.
TEST(BellmorClockModel, NominalPotsGiveTheOscillatorFormula) {
  const ClockTolerances nominal;
  struct Case {
    ClockPots pots;
    double resistance;
  };
  // R1 and R2 add 3906.25 Ohm per code and R3 adds 10000/255, about 39.2 Ohm, all in series. Code
  // 128 alone gives 500000 Ohm, and 2e11 / 500000 is 400 kHz.
  const Case cases[] = {
      {{128, 0, 0}, 500000.0},
      {{255, 255, 199}, 2 * 996093.75 + 199 * 10000.0 / 255},
      {{51, 0, 19, false, true, false}, 51 * 3906.25 + 19 * 10000.0 / 255},
      {{51, 0, 19, false, false, true}, 51 * 3906.25 + 19 * 10000.0 / 255},
      {{51, 0, 19, false, true, true}, 51 * 3906.25 + 19 * 10000.0 / 255},
      {{255, 1, 2, true, false, false}, 256 * 3906.25 + 2 * 10000.0 / 255},
  };
  for (const Case& c : cases) {
    // divide100 wins when both divider flags are set.
    const double n = c.pots.divide100 ? 100 : c.pots.divide10 ? 10 : 1;
    const double expected = 2e11 / (n * c.resistance) / (c.pots.x200 ? 200 : 1);
    EXPECT_DOUBLE_EQ(clockResistance(nominal, c.pots), c.resistance);
    EXPECT_DOUBLE_EQ(clockFrequency(nominal, c.pots), expected);
  }
  EXPECT_DOUBLE_EQ(clockFrequency(nominal, {128, 0, 0}), 400000.0);
  // With nominal pots all-zero codes give no resistance, and the model reports 0 Hz instead of
  // dividing by it.
  EXPECT_EQ(clockFrequency(nominal, {0, 0, 0}), 0.0);
}

TEST(BellmorClockModel, DrawnTolerancesArePlausibleAndRepeatable) {
  for (uint64_t seed : {1ull, 2ull, 12345ull}) {
    const BoardTolerances board = drawTolerances(seed);
    EXPECT_EQ(board, drawTolerances(seed));
    for (const ClockTolerances& clock : board) {
      for (const auto& [pot, nominal] :
           {std::pair{clock.r1, kAd5242NominalOhms}, std::pair{clock.r2, kAd5242NominalOhms},
            std::pair{clock.r3, kAd5241NominalOhms}}) {
        const double deviation = std::fabs(pot.endToEndOhms / nominal - 1);
        EXPECT_GE(deviation, 0.05);
        EXPECT_LE(deviation, 0.30);
        EXPECT_GT(pot.wiperOhms, 0);
        EXPECT_LE(pot.wiperOhms, 60);
      }
      // An uncalibrated clock at the nominal 400 kHz codes is off by a few per cent or more.
      const double f = clockFrequency(clock, {128, 0, 0});
      // A pot 5 per cent high gives 1/1.05, about 4.8 per cent low, so a bound of 4 leaves room
      // for the wipers.
      EXPECT_GT(std::fabs(f / 400000.0 - 1), 0.04);
    }
  }
  EXPECT_NE(drawTolerances(1), drawTolerances(2));
}

TEST(BellmorClockModel, FactoryCalibrationTrimsEachRangeTo400kHz) {
  for (uint64_t seed : {7ull, 99ull, 2024ull}) {
    const BoardTolerances board = drawTolerances(seed);
    const auto bytes = factoryCalibration(board);
    for (unsigned k = 0; k < kClocks; ++k) {
      // Each clock has four bytes: R1 code, its R3 trim, R2 code, its R3 trim. The other coarse
      // pot stays at 0 so that each range is judged alone.
      const ClockPots r1Pots{bytes[4 * k], 0, bytes[4 * k + 1]};
      const ClockPots r2Pots{0, bytes[4 * k + 2], bytes[4 * k + 3]};
      // Half a nominal R3 step, 19.6 Ohm in 500 kOhm, moves 400 kHz by about 16 Hz.
      for (const ClockPots& pots : {r1Pots, r2Pots}) {
        // Within half an R3 step of 400 kHz.
        EXPECT_NEAR(clockFrequency(board[k], pots), 400000.0, 20.0) << "seed " << seed;
      }
      // Coarse is the last code still at or above 400 kHz.
      ClockPots above{bytes[4 * k], 0, 0};
      // The cast cannot wrap here: even a pot 30 per cent low reaches 500 kOhm near code 182.
      ClockPots below{static_cast<uint8_t>(bytes[4 * k] + 1), 0, 0};
      EXPECT_GE(clockFrequency(board[k], above), 400000.0);
      EXPECT_LT(clockFrequency(board[k], below), 400000.0);
    }
  }
  // Nominal pots: code 128 is exactly 500 kOhm, so no fine trim.
  const auto nominal = factoryCalibration(BoardTolerances{});
  EXPECT_EQ(nominal[0], 128);
  EXPECT_EQ(nominal[1], 0);
}

TEST(BellmorControlWords, DecodeChannelsPairsAndPacer) {
  ControlWords words;
  // Gain codes are four bits per channel, channel 3 in bits 12 to 15.
  words.gain = 0x0000C000 | (11u << 28);      // channel 3 code 12 (x0.5), channel 7 code 11 (x1000)
  words.switches = 0x3FC00000 & ~(1u << 22);  // channel 0 bypassed
  // Bit 7 turns AC coupling off for channel 7, pair 2's clock source is the three bits from 14,
  // and bit 20 selects band-pass.
  words.switches |= 0x80 | (7u << 14) | (1u << 20);
  words.filterPacer = (1u << 15) | 0x21;  // pair 3 type bit, pacer source 1, divider 10
  const AnalogView view = decodeControlWords(words);
  EXPECT_FALSE(view.channels[0].filtered);
  EXPECT_TRUE(view.channels[1].filtered);
  EXPECT_TRUE(view.channels[0].acCoupled);
  EXPECT_FALSE(view.channels[7].acCoupled);
  EXPECT_EQ(view.channels[3].gain, 0.5);
  EXPECT_EQ(view.channels[7].gain, 1000.0);
  EXPECT_EQ(view.channels[0].gain, 1.0);
  EXPECT_EQ(view.pairs[2].clockSource, 7u);
  EXPECT_EQ(view.pairs[0].clockSource, 0u);
  EXPECT_TRUE(view.pairs[3].filterTypeBit);
  EXPECT_FALSE(view.pairs[0].filterTypeBit);
  EXPECT_TRUE(view.bandPass);
  EXPECT_EQ(view.pacer.source, 1u);
  EXPECT_EQ(view.pacer.divider, 10u);

  // Bit 10 gives divider 0, even with bit 11 also set; bit 11 alone gives 1. Otherwise the divider
  // is the field from bit 2 plus 2: 0x1FE holds 127 there, so 129.
  const struct {
    uint32_t word;
    unsigned divider;
  } pacers[] = {{0x400, 0}, {0x801, 1}, {0x007, 3}, {0x1FE, 129}, {0x000, 2}, {0xC00, 0}};
  for (const auto& p : pacers) {
    EXPECT_EQ(decodeControlWords({0, 0, p.word}).pacer.divider, p.divider) << std::hex << p.word;
  }
  const std::array<double, kClocks> clocks = {400000, 200000, 100000, 50000};
  EXPECT_EQ(pacerFrequency({2, 129}, clocks), 100000.0 / 129);
  EXPECT_EQ(pacerFrequency({1, 1}, clocks), 200000.0);
  // Divider 0 means a stopped pacer, not a division by zero.
  EXPECT_EQ(pacerFrequency({1, 0}, clocks), 0.0);
}

}  // namespace
