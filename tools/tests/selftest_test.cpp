// The self-test's checks in-process, on simulated boards with faults: each failing part gives its
// step's code and reason, the steps that depend on it are not run, and a healthy board passes
// every step with its setting (control words, pots, EEPROM) left exactly as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "bellmor.h"
#include "board_selftest.h"
#include "calibration_bytes.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/frontend_view.h"
#include "sim/machine.h"

namespace {

using bellmor::tool::SelfTestStep;
using Outcome = SelfTestStep::Outcome;
using sim::bellmor::BellmorCard;

// Each test gets a fresh simulated machine with one board at PCI bus 0, slot 4. The self-test
// calls that board 1, while the board library calls it 0.
class SelfTestTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state_.isValid());
    ::setenv("BELLMOR_SIM_STATE_DIR", state_.path().toLocal8Bit().constData(), 1);
    ::setenv("BELLMOR_PCI_BACKEND", "sim", 1);
    machine_ = std::make_shared<sim::Machine>();
    sim::bellmor::BoardOptions options;
    options.seed = 21;
    // The machine owns the card. card_ only borrows it, so it is valid as long as machine_ holds
    // this machine, and the cast relies on addCard returning the object it was given.
    card_ = static_cast<BellmorCard*>(
        machine_->addCard(std::make_unique<BellmorCard>(sim::PciLocation{0, 4, 0}, options)));
    sim::installMachine(machine_);
  }
  // Replaces the process-wide machine with one without cards, so that a later test in the same
  // process does not find this test's board.
  void TearDown() override { sim::installMachine(std::make_shared<sim::Machine>()); }

  // Programs every clock, as an apply leaves them.
  static void programClocks() {
    // An ASSERT in a helper leaves only the helper: after a failure here the calling test still
    // goes on, with the failure recorded.
    ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
    const float hertz[] = {20000.0f, 500.0f, 350000.0f, 6000000.0f};
    for (int k = 0; k < 4; ++k) ASSERT_EQ(BELLMOR_ClockFrequency(k, hertz[k]), SUCCESSFUL);
    // A gain code other than 0 gives the comparison of the gain words something to lose.
    ASSERT_EQ(BELLMOR_GainLevel(3, 7), SUCCESSFUL);
    BELLMOR_CloseBoard(0);
  }

  // Returns a reference into `steps`, so the vector must outlive it. A name that is not found
  // throws, which fails the test with the name in the message.
  static const SelfTestStep& step(const std::vector<SelfTestStep>& steps, const std::string& name) {
    for (const SelfTestStep& s : steps)
      if (s.name == name) return s;
    throw std::runtime_error("no step " + name);
  }

  QTemporaryDir state_;
  std::shared_ptr<sim::Machine> machine_;
  BellmorCard* card_ = nullptr;
};

TEST_F(SelfTestTest, AHealthyBoardPassesEveryStepAndKeepsItsSetting) {
  programClocks();
  const sim::frontend::BoardView before = sim::frontend::readMachine().boards.at(0);
  const std::vector<SelfTestStep> steps = bellmor::tool::selfTestSteps(1);
  // A new step changes this count, and also the list of step names that the command line test of
  // the self-test expects.
  ASSERT_EQ(steps.size(), 6u);
  for (const SelfTestStep& s : steps) {
    EXPECT_EQ(s.outcome, Outcome::Passed) << s.name << ": " << s.reason;
    // A passed step carries the code 0, not an empty optional.
    EXPECT_EQ(s.code, 0) << s.name;
  }
  const sim::frontend::BoardView after = sim::frontend::readMachine().boards.at(0);
  EXPECT_TRUE(after.programmed);
  EXPECT_EQ(after.words.gain, before.words.gain);
  EXPECT_EQ(after.words.switches, before.words.switches);
  EXPECT_EQ(after.words.filterPacer, before.words.filterPacer);
  EXPECT_EQ(after.calibration, before.calibration);
  for (size_t k = 0; k < 4; ++k) {
    const auto& was = before.clocks[k].pots;
    const auto& is = after.clocks[k].pots;
    EXPECT_EQ(std::tie(is.r1, is.r2, is.r3, is.x200, is.divide10, is.divide100),
              std::tie(was.r1, was.r2, was.r3, was.x200, was.divide10, was.divide100))
        << "clock " << k;
    // Compared without a tolerance, since the same pot settings must give exactly the same
    // frequency.
    EXPECT_EQ(after.clocks[k].hertz, before.clocks[k].hertz) << "clock " << k;
  }
}

TEST_F(SelfTestTest, EachFaultFailsItsStepWithItsCodeAndSkipsWhatDependsOnIt) {
  struct Case {
    const char* fault;
    std::function<void(BellmorCard&)> make;
    const char* step;
    std::optional<int> code;
    const char* reason;
    // Steps that must be reported as skipped. An empty list makes no demand on the other steps.
    std::vector<const char*> notRun;
  } cases[] = {
      {"no bus switch", [](BellmorCard& c) { c.i2c().busSwitch().setAbsent(true); }, "pots",
       ERROR_I2C_BUS_SELECT_ADDRESS, "0x70", {}},
      {"AD5242 of clock 3 missing", [](BellmorCard& c) { c.i2c().ad5242(2).setAbsent(true); },
       "pots", ERROR_I2C_AD5242_ADDRESS, "Internal Clock 3", {}},
      {"AD5241 of clock 1 missing", [](BellmorCard& c) { c.i2c().ad5241(0).setAbsent(true); },
       "pots", ERROR_I2C_AD5241_ADDRESS, "Internal Clock 1", {}},
      {"no EEPROM", [](BellmorCard& c) { c.i2c().eeprom().setAbsent(true); }, "eeprom",
       ERROR_I2C_EEPROM_READ_ERROR, "address 0", {"calibration", "clocks"}},
  };
  for (const Case& c : cases) {
    // Runs the fixture's set-up again for each case: a new machine and a new card_, so that the
    // part taken away in one case is back for the next.
    SetUp();
    programClocks();
    // The fault comes after the programming, so that programClocks works on a board with all its
    // parts.
    c.make(*card_);
    const std::vector<SelfTestStep> steps = bellmor::tool::selfTestSteps(1);
    const SelfTestStep& failed = step(steps, c.step);
    EXPECT_EQ(failed.outcome, Outcome::Failed) << c.fault;
    EXPECT_EQ(failed.code, c.code) << c.fault;
    EXPECT_NE(failed.reason.find(c.reason), std::string::npos) << c.fault << ": " << failed.reason;
    for (const char* name : c.notRun)
      EXPECT_EQ(step(steps, name).outcome, Outcome::Skipped) << c.fault << ": " << name;
    EXPECT_EQ(step(steps, "card").outcome, Outcome::Passed) << c.fault;
  }
}

// Calibration bytes that are erased or that belong to another board are told apart from a
// working EEPROM: the bytes read, and what they say is wrong.
TEST_F(SelfTestTest, ImplausibleOrForeignCalibrationFailsItsCheck) {
  programClocks();
  const auto stored = card_->i2c().eeprom().contents();
  // Coarse values a fifth lower: plausible bytes, but not this board's pots.
  auto foreign = stored;
  // The coarse values sit at the even addresses and the fine ones at the odd, which stay as they
  // are. The cast drops the fraction: 131 becomes 104.
  for (int at = 0; at < 16; at += 2) foreign[at] = static_cast<uint8_t>(stored[at] * 0.8);
  card_->i2c().eeprom().setContents(foreign);
  std::vector<SelfTestStep> steps = bellmor::tool::selfTestSteps(1);
  // The calibration step judges only whether the bytes are plausible. That they do not suit these
  // pots shows first in the clocks step, which fails with a frequency out of range.
  EXPECT_EQ(step(steps, "calibration").outcome, Outcome::Passed);
  EXPECT_EQ(step(steps, "clocks").outcome, Outcome::Failed) << step(steps, "clocks").reason;
  EXPECT_EQ(step(steps, "clocks").code, ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE);

  auto erased = stored;
  std::fill(erased.begin(), erased.begin() + 16, uint8_t{255});
  card_->i2c().eeprom().setContents(erased);
  steps = bellmor::tool::selfTestSteps(1);
  EXPECT_EQ(step(steps, "calibration").outcome, Outcome::Failed);
  // The read itself worked, so there is no library error to report and the code stays empty.
  EXPECT_EQ(step(steps, "calibration").code, std::nullopt);
  EXPECT_NE(step(steps, "calibration").reason.find("erased"), std::string::npos);
  EXPECT_EQ(step(steps, "clocks").outcome, Outcome::Skipped);
}

TEST_F(SelfTestTest, AMissingBoardFailsTheCardStepAndRunsNothingElse) {
  // The machine has one board, so number 2 is the first that does not exist.
  const std::vector<SelfTestStep> steps = bellmor::tool::selfTestSteps(2);
  EXPECT_EQ(steps.at(0).outcome, Outcome::Failed);
  EXPECT_EQ(steps.at(0).code, ERROR_BOARD_NUMBER_OUT_OF_RANGE);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i].outcome, Outcome::Skipped) << steps[i].name;
}

}  // namespace
