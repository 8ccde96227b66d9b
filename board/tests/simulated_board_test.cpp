// The board library end to end on the simulated board: through the bridge library, the simulated
// kernel driver and the card model, to the control words, the pots and the frequency meter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>

#include "bellmor.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "temp_folder.h"

namespace {

using sim::bellmor::BellmorCard;
using sim::bellmor::BoardOptions;

class SimulatedBoardTest : public ::testing::Test {
 protected:
  // A machine in memory with one card; the state folder is moved to a temporary one so that
  // nothing reaches the user's simulated machine.
  BellmorCard& installBoard(BoardOptions options) {
    ::setenv("BELLMOR_SIM_STATE_DIR", stateFolder_.path().c_str(), 1);
    auto machine = std::make_shared<sim::Machine>();
    auto* card = static_cast<BellmorCard*>(
        machine->addCard(std::make_unique<BellmorCard>(sim::PciLocation{0, 4, 0}, options)));
    sim::installMachine(machine);
    machine_ = machine;
    return *card;
  }
  void TearDown() override { BELLMOR_CloseBoard(0); }

  TempFolder stateFolder_;
  std::shared_ptr<sim::Machine> machine_;
};

BoardOptions board(uint64_t seed, bool erasedEeprom = false) {
  BoardOptions options;
  options.seed = seed;
  options.erasedEeprom = erasedEeprom;
  return options;
}

double relativeError(double measured, double requested) {
  return std::fabs(measured - requested) / requested;
}

TEST_F(SimulatedBoardTest, CompleteSettingReachesTheControlWordsAndThePots) {
  BellmorCard& card = installBoard(board(11));
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  for (int channel = 0; channel < 8; ++channel) {
    const int pair = channel / 2;
    ASSERT_EQ(BELLMOR_BypassChannel(channel, channel % 2), SUCCESSFUL);
    ASSERT_EQ(BELLMOR_AC_Couple(channel, channel < 4), SUCCESSFUL);
    ASSERT_EQ(BELLMOR_GainLevel(channel, channel + 1), SUCCESSFUL);
    ASSERT_EQ(BELLMOR_FilterType(channel, pair), SUCCESSFUL);
    ASSERT_EQ(BELLMOR_ClockSource(channel, 7 - pair), SUCCESSFUL);
  }
  // One clock in each range: divider 1, divider 10, divider 100, and x200 with divider 1.
  const float clocks[] = {5000000.0f, 50000.0f, 5000.0f, 500.0f};
  for (int clock = 0; clock < 4; ++clock) {
    ASSERT_EQ(BELLMOR_ClockFrequency(clock, clocks[clock]), SUCCESSFUL);
  }
  ASSERT_EQ(BELLMOR_PacerClock(2, 10), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_BandPassMode(1), SUCCESSFUL);

  const auto view = card.analogView();
  const unsigned gainCodes[] = {0, 1, 2, 3, 5, 6, 7, 9};
  for (int channel = 0; channel < 8; ++channel) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(view.channels[channel].filtered, channel % 2 == 1);
    EXPECT_EQ(view.channels[channel].acCoupled, channel < 4);
    EXPECT_EQ(view.channels[channel].gainCode, gainCodes[channel]);
  }
  for (int pair = 0; pair < 4; ++pair) {
    EXPECT_EQ(view.pairs[pair].filterTypeBit, pair % 2 == 1);
    EXPECT_EQ(view.pairs[pair].clockSource, 7u - pair);
  }
  EXPECT_TRUE(view.bandPass);
  EXPECT_EQ(view.pacer.source, 2u);
  EXPECT_EQ(view.pacer.divider, 10u);

  EXPECT_FALSE(card.clockPots(0).divide10 || card.clockPots(0).divide100 || card.clockPots(0).x200);
  EXPECT_TRUE(card.clockPots(1).divide10);
  EXPECT_TRUE(card.clockPots(2).divide100);
  EXPECT_TRUE(card.clockPots(3).x200);

  ASSERT_EQ(BELLMOR_CalibrateClockRx(2, 128, 0, 5), SUCCESSFUL);
  const auto raw = card.clockPots(2);
  EXPECT_EQ(raw.r1, 128);
  EXPECT_EQ(raw.r2, 0);
  EXPECT_EQ(raw.r3, 5);
  EXPECT_FALSE(raw.x200 || raw.divide10 || raw.divide100);
  EXPECT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);
}

// Requests across the three dividers and the x200 range, inside what the pots can realise: near
// 7 MHz the wipers' own resistance weighs more than the calibration corrects, and at 2 Mohm a
// board whose pots run low has no resistance left to give.
const float kRequests[] = {1000000.0f, 400000.0f, 150000.0f, 50000.0f, 15000.0f, 5000.0f,
                           1500.0f,    999.9f,    200.0f,    50.0f,    10.0f};

TEST_F(SimulatedBoardTest, FactoryCalibrationHoldsEveryClockWithinOnePercent) {
  for (uint64_t seed : {2u, 5u, 8u}) {
    BellmorCard& card = installBoard(board(seed));
    ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
    for (unsigned clock = 0; clock < 4; ++clock) {
      for (float request : kRequests) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " clock " << clock << " at " << request << " Hz");
        ASSERT_EQ(BELLMOR_ClockFrequency(static_cast<int>(clock), request), SUCCESSFUL);
        EXPECT_LT(relativeError(card.clockFrequency(clock), request), 0.01);
      }
    }
    BELLMOR_CloseBoard(0);
  }
}

// A board whose AD5242 pots all run low: the calibrated chain of R1, R2 and R3 falls short of the
// 2 Mohm that the nominal divider choice may aim at, so requests near the top of a range need the
// next divider (100 kHz, 10 kHz) or the x200 range (1010 Hz) to be reached.
sim::bellmor::BoardTolerances lowRunningBoard() {
  const double lows[4][2] = {{0.75, 0.75}, {0.70, 0.95}, {0.90, 0.80}, {0.95, 0.70}};
  sim::bellmor::BoardTolerances tolerances;
  for (unsigned clock = 0; clock < 4; ++clock) {
    tolerances[clock].r1 = {sim::bellmor::kAd5242NominalOhms * lows[clock][0], 40.0};
    tolerances[clock].r2 = {sim::bellmor::kAd5242NominalOhms * lows[clock][1], 40.0};
    tolerances[clock].r3 = {sim::bellmor::kAd5241NominalOhms * 0.8, 40.0};
  }
  return tolerances;
}

TEST_F(SimulatedBoardTest, LowRunningPotsStillReachTheTopOfEachRange) {
  BoardOptions options;
  options.tolerances = lowRunningBoard();
  BellmorCard& card = installBoard(options);
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  for (unsigned clock = 0; clock < 4; ++clock) {
    for (float request : {100000.0f, 10000.0f, 1010.0f}) {
      SCOPED_TRACE(testing::Message() << "clock " << clock << " at " << request << " Hz");
      ASSERT_EQ(BELLMOR_ClockFrequency(static_cast<int>(clock), request), SUCCESSFUL);
      EXPECT_LT(relativeError(card.clockFrequency(clock), request), 0.01);
    }
  }
}

TEST_F(SimulatedBoardTest, ErasedCalibrationLeavesThePotToleranceInTheClock) {
  BellmorCard& card = installBoard(board(5, true));
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  // Requests that R1 carries almost alone, so the clock shows R1's own tolerance.
  for (unsigned clock = 0; clock < 4; ++clock) {
    for (float request : {1000000.0f, 400000.0f, 40000.0f}) {
      SCOPED_TRACE(testing::Message() << "clock " << clock << " at " << request << " Hz");
      ASSERT_EQ(BELLMOR_ClockFrequency(static_cast<int>(clock), request), SUCCESSFUL);
      EXPECT_GT(relativeError(card.clockFrequency(clock), request), 0.02);
    }
  }
}

TEST_F(SimulatedBoardTest, EepromBytesRoundTripThroughTheBus) {
  BellmorCard& card = installBoard(board(5));
  ASSERT_EQ(BELLMOR_OpenBoard_I2C(0), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_EEPROMWrite(20, 0x5A), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_EEPROMWrite(21, 0xA5), SUCCESSFUL);
  unsigned char value = 0;
  ASSERT_EQ(BELLMOR_EEPROMRead(20, &value), SUCCESSFUL);
  EXPECT_EQ(value, 0x5A);
  EXPECT_EQ(card.i2c().eeprom().contents()[21], 0xA5);
  EXPECT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);
}

TEST_F(SimulatedBoardTest, CardHeldByAnotherSessionIsReportedAsInUse) {
  installBoard(board(5));
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  EXPECT_EQ(BELLMOR_OpenBoard(0), ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE);
  // The held session is still the first one.
  EXPECT_EQ(BELLMOR_GainLevel(0, 1), SUCCESSFUL);
}

TEST_F(SimulatedBoardTest, NoCardMeansNoBoardsInstalled) {
  ::setenv("BELLMOR_SIM_STATE_DIR", stateFolder_.path().c_str(), 1);
  sim::installMachine(std::make_shared<sim::Machine>());
  EXPECT_EQ(BELLMOR_OpenBoard(0), ERROR_NO_BOARDS_INSTALLED);
  EXPECT_EQ(BELLMOR_OpenBoard_I2C(0), ERROR_NO_BOARDS_INSTALLED);
}

}  // namespace
