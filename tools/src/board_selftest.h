// The checks of "bellmor selftest": what can be tested on a board without changing the setting of
// its analogue outputs. Nothing here resets the card or writes a control word, a pot or the
// EEPROM: the card is opened through the bridge library only (no local reset), the I2C lines are
// moved only while the clock is low (no start or stop condition), the pots are only addressed,
// and the EEPROM and a simulated board's meter are only read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bellmor::tool {

struct SelfTestStep {
  enum class Outcome { Passed, Failed, Skipped };
  std::string name;  // "card", "i2c-lines", "pots", "eeprom", "calibration", "clocks"
  Outcome outcome = Outcome::Passed;
  // The result code of the failing call (0 when the step passed); none for a check of values
  // that no call reported (implausible calibration bytes) and for a step not run.
  std::optional<int> code;
  std::string reason;
};

// Runs the steps on board `boardNumber` (from 1), in order; a step that cannot run because an
// earlier one failed is listed as skipped. The clocks step is there for a simulated board only.
std::vector<SelfTestStep> selfTestSteps(int boardNumber);

}  // namespace bellmor::tool
