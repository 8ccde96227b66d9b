#include "board_selftest.h"

#include <cmath>

#include "bellmor.h"
#include "bellmor_common.h"
#include "calibrated_clock.h"
#include "calibration_bytes.h"
#include "command.h"
#include "lattix.h"
#include "library_diagnostics.h"
#include "output.h"
#include "simulated_machine.h"

namespace bellmor::tool {
namespace {

using Outcome = SelfTestStep::Outcome;

constexpr uint32_t kControlByte = LATTIX_CONTROL_BYTE_REGISTER;
constexpr uint8_t kDataIn = LATTIX_CONTROL_DATA_IN;
constexpr uint8_t kDataOut = LATTIX_CONTROL_DATA_OUT;
constexpr uint8_t kClock = LATTIX_CONTROL_CLOCK;
constexpr uint8_t kBusSwitch = BELLMOR_I2C_BUS_SWITCH_ADDRESS;
constexpr uint8_t kAd5242 = BELLMOR_I2C_AD5242_ADDRESS;
constexpr uint8_t kAd5241 = BELLMOR_I2C_AD5241_ADDRESS;
constexpr int kClocks = 4;
// Coarse values of a pot within 2/3 and twice its nominal resistance (code 128 at 400 kHz):
// outside, the byte is not a calibration of a working pot.
constexpr int kLeastCoarse = 64;
constexpr int kMostCoarse = 192;
// The calibration describes R1 and R2; R3 and the wipers are not calibrated, so a clock may lie
// this far from what its codes give with the calibration.
constexpr double kClockTolerancePercent = 3.0;

SelfTestStep passed(const char* name, std::string reason) {
  return {name, Outcome::Passed, 0, std::move(reason)};
}
SelfTestStep failed(const char* name, std::optional<int> code, std::string reason) {
  return {name, Outcome::Failed, code, std::move(reason)};
}
SelfTestStep skipped(const char* name, std::string reason) {
  return {name, Outcome::Skipped, std::nullopt, std::move(reason)};
}

std::string clockName(int clock) {
  return bellmor_clock_source_text(clock);  // internal clock k is clock source k
}

// The card answers when it opens and its configuration space gives the bridge's ids.
SelfTestStep checkCard(LATTIX_Session* session) {
  const unsigned vendor = LATTIX_ReadConfigWord(session, 0);
  const unsigned device = LATTIX_ReadConfigWord(session, 2);
  const std::string ids = "vendor " + hexText(vendor, 4) + ", device " + hexText(device, 4);
  if (vendor != BELLMOR_VENDOR_ID || device != BELLMOR_DEVICE_ID)
    return failed("card", ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES,
                  "the configuration space gives " + ids + ", not the bridge's " +
                      hexText(BELLMOR_VENDOR_ID, 4) + ", " + hexText(BELLMOR_DEVICE_ID, 4));
  return passed("card", "opened; its configuration space gives the bridge's ids (" + ids + ")");
}

uint8_t controlByte(LATTIX_Session* session) {
  return LATTIX_ReadRegByte(session, kControlByte);
}

void setControlByte(LATTIX_Session* session, uint8_t value) {
  LATTIX_WriteRegByte(session, kControlByte, value);
  I2C_Delay(session);
}

// Both lines idle high; with the clock held low, the data line follows when driven low and high
// again (changes under a low clock are no start or stop for the devices on the bus).
SelfTestStep checkLines(LATTIX_Session* session) {
  I2C_Init(session);
  const uint8_t idle = controlByte(session);
  if ((idle & kDataIn) == 0)
    return failed("i2c-lines", ERROR_I2C_BUS_SELECT_ADDRESS,
                  "the data line is low at rest (control byte " + hexText(idle, 2) + ")");
  if ((idle & kClock) == 0)
    return failed("i2c-lines", ERROR_I2C_BUS_SELECT_ADDRESS,
                  "the clock line is low at rest (control byte " + hexText(idle, 2) + ")");
  I2C_UnLock(session);
  const uint8_t start = controlByte(session);
  setControlByte(session, start & ~kClock);
  setControlByte(session, start & ~kClock & ~kDataOut);
  const bool followsLow = (controlByte(session) & kDataIn) == 0;
  setControlByte(session, (start & ~kClock) | kDataOut);
  const bool followsHigh = (controlByte(session) & kDataIn) != 0;
  setControlByte(session, start | kClock | kDataOut);
  const bool clockHigh = (controlByte(session) & kClock) != 0;
  I2C_Lock(session);
  if (!followsLow || !followsHigh)
    return failed(
        "i2c-lines", ERROR_I2C_BUS_SELECT_ADDRESS,
        std::string("the data line does not follow when driven ") + (followsLow ? "high" : "low"));
  if (!clockHigh)
    return failed("i2c-lines", ERROR_I2C_BUS_SELECT_ADDRESS, "the clock line does not return high");
  return passed("i2c-lines", "clock and data idle high; data follows when driven low and high");
}

// Addresses a device for writing and stops at once: it acknowledges, and nothing is written.
bool answers(LATTIX_Session* session, uint8_t address) {
  const bool acknowledged = I2C_PollAckStart(session, address, 0) == 0;
  I2C_Stop(session);
  I2C_Delay(session);
  return acknowledged;
}

// The bus switch, then the AD5242 and the AD5241 behind each of its four branches. The branches
// are selected in clock order, so the switch ends on the last clock as after an apply.
SelfTestStep checkPots(LATTIX_Session* session) {
  for (int clock = 0; clock < kClocks; ++clock) {
    I2C_UnLock(session);
    std::optional<SelfTestStep> failure;
    if (I2C_PollAckStart(session, kBusSwitch, 0) != 0) {
      failure = failed("pots", ERROR_I2C_BUS_SELECT_ADDRESS,
                       "the bus switch does not answer at " + hexText(kBusSwitch, 2));
    } else if (I2C_Delay(session), I2C_Write8(session, static_cast<uint8_t>(1u << clock)) != 0) {
      failure = failed("pots", ERROR_I2C_BUS_SELECT_DATA,
                       "the bus switch refuses the branch of " + clockName(clock));
    }
    I2C_Stop(session);
    I2C_Delay(session);
    if (!failure && !answers(session, kAd5242))
      failure = failed("pots", ERROR_I2C_AD5242_ADDRESS,
                       "no AD5242 answers at " + hexText(kAd5242, 2) + " for " + clockName(clock));
    if (!failure && !answers(session, kAd5241))
      failure = failed("pots", ERROR_I2C_AD5241_ADDRESS,
                       "no AD5241 answers at " + hexText(kAd5241, 2) + " for " + clockName(clock));
    I2C_Lock(session);
    if (failure) return *failure;
  }
  return passed("pots", "the bus switch at " + hexText(kBusSwitch, 2) + ", an AD5242 at " +
                            hexText(kAd5242, 2) + " and an AD5241 at " + hexText(kAd5241, 2) +
                            " for each internal clock");
}

SelfTestStep checkCalibration(const config::CalibrationBytes& bytes) {
  int erased = 0;
  for (int at = 0; at < config::kCalibrationByteCount; at += 2) {
    const std::string range = clockName(at / 4) + ((at % 4) == 0 ? " R1" : " R2");
    if (bytes[at] == BELLMOR_CALIBRATION_ERASED_BYTE) {
      ++erased;
      continue;
    }
    if (bytes[at] < kLeastCoarse || bytes[at] > kMostCoarse)
      return failed("calibration", std::nullopt,
                    range + ": coarse value " + std::to_string(bytes[at]) + " lies outside " +
                        std::to_string(kLeastCoarse) + ".." + std::to_string(kMostCoarse) +
                        " (bytes " + std::to_string(at) + ", " + std::to_string(at + 1) + ")");
  }
  if (erased > 0)
    return failed("calibration", std::nullopt,
                  std::to_string(erased) + " of 8 ranges are erased: the board runs on default " +
                      "values there (calibrate it)");
  return passed("calibration", "every range's coarse value lies within " +
                                   std::to_string(kLeastCoarse) + ".." +
                                   std::to_string(kMostCoarse));
}

// What each clock of the simulated board measures against what its pots give with the
// calibration; the worst clock decides.
SelfTestStep checkClocks(const sim::frontend::BoardView& board,
                         const config::CalibrationBytes& bytes) {
  double worst = 0;
  int worstClock = 0;
  for (int clock = 0; clock < kClocks; ++clock) {
    const sim::frontend::ClockReading& reading = board.clocks[static_cast<size_t>(clock)];
    const double expected = calibratedClockHertz(reading.pots, bytes, clock);
    const double error = (reading.hertz / expected - 1.0) * 100.0;
    if (std::fabs(error) >= std::fabs(worst)) {
      worst = error;
      worstClock = clock;
    }
  }
  const std::string where = clockName(worstClock) + " measures " + (worst >= 0 ? "+" : "") +
                            fixed(worst, 2) + " % from what its pots give with the calibration";
  if (std::fabs(worst) > kClockTolerancePercent)
    return failed("clocks", ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE,
                  where + " (more than " + fixed(kClockTolerancePercent, 0) + " %)");
  return passed("clocks",
                "within " + fixed(kClockTolerancePercent, 0) + " %; the farthest: " + where);
}

// The steps on the card's own session: card, lines, pots. False when the card could not be
// opened at all.
void runSessionSteps(int boardNumber, std::vector<SelfTestStep>& steps) {
  const DiagnosticsToStandardError diagnostics;
  const uint32_t cards = LATTIX_CountCards(BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID);
  std::optional<SelfTestStep> refused;
  if (cards == 0)
    refused = failed("card", ERROR_NO_BOARDS_INSTALLED, "no card with the bridge's ids is found");
  else if (static_cast<uint32_t>(boardNumber) > cards)
    refused =
        failed("card", ERROR_BOARD_NUMBER_OUT_OF_RANGE,
               "the machine has " + std::to_string(cards) + (cards == 1 ? " board" : " boards"));
  LATTIX_Session* session = nullptr;
  int code = 0;
  if (!refused && LATTIX_Open(&session, BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID,
                              static_cast<uint32_t>(boardNumber - 1), 0, &code) == 0)
    refused = failed("card", code, "the card does not open");
  if (refused) {
    steps.push_back(*refused);
    steps.push_back(skipped("i2c-lines", "the card did not open"));
    steps.push_back(skipped("pots", "the card did not open"));
    return;
  }
  steps.push_back(checkCard(session));
  steps.push_back(checkLines(session));
  if (steps.back().outcome == Outcome::Passed)
    steps.push_back(checkPots(session));
  else
    steps.push_back(skipped("pots", "the I2C lines do not work"));
  LATTIX_Close(session);
}

}  // namespace

std::vector<SelfTestStep> selfTestSteps(int boardNumber) {
  std::vector<SelfTestStep> steps;
  runSessionSteps(boardNumber, steps);
  const auto hasPassed = [&](const char* name) {
    for (const SelfTestStep& step : steps)
      if (step.name == name) return step.outcome == Outcome::Passed;
    return false;
  };
  config::CalibrationBytes bytes{};
  if (!hasPassed("i2c-lines")) {
    steps.push_back(skipped(
        "eeprom", hasPassed("card") ? "the I2C lines do not work" : "the card did not open"));
  } else {
    int failedAddress = -1;
    const int result = [&] {
      const DiagnosticsToStandardError diagnostics;
      return config::readCalibrationBytes(boardNumber, bytes, &failedAddress);
    }();
    steps.push_back(result == 0 ? passed("eeprom", "the sixteen calibration bytes read")
                                : failed("eeprom", result,
                                         "no answer at address " + std::to_string(failedAddress)));
  }
  steps.push_back(hasPassed("eeprom") ? checkCalibration(bytes)
                                      : skipped("calibration", "the EEPROM was not read"));
  // Only a simulated board has a meter the tool can read.
  sim::frontend::BoardView board;
  if (noMeterReason(boardNumber) || readSimulatedBoard(boardNumber, board) != kSuccess)
    return steps;
  steps.push_back(hasPassed("calibration")
                      ? checkClocks(board, bytes)
                      : skipped("clocks", "no plausible calibration to measure against"));
  return steps;
}

}  // namespace bellmor::tool
