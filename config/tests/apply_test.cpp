/*
 * Runs the apply, calibration and clock-landing code against a recording call table and compares
 * the text and order of the board calls. The recorder is shared, so it is reset before each test,
 * and its answers are set before the call they are meant for. Board numbers count from 1 in a
 * setting and from 0 in the calls. ApplyToBoard() turns a call's negative answer into a positive
 * result, so -2 comes back as 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apply.h"
#include "calibration_bytes.h"
#include "clock_landing.h"
#include "profile.h"
#include "recording_board.h"
#include "temporary_profile.h"

namespace bellmor::config {
namespace {

using recording::boardRecorder;
using recording::call;
using recording::recordingBoardCalls;

class ApplyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The profile must be cleared before it is read: ApplyToBoard() writes settings into it, and
    // those of an earlier test would otherwise turn up here as defaults.
    clearProfile();
    boardRecorder().reset();
    setting_ = readProfile();
  }
  BoardSetting setting_;
};

// Each group gets one value that differs from its default, mostly at a different index, so a
// swapped group or channel shows up in the list.
TEST_F(ApplyTest, SendsEveryGroupInOrderBetweenOpenAndClose) {
  setting_.m_boardNumber = 2;
  setting_.m_bypass[1] = 1;
  setting_.m_acCouple[2] = 1;
  setting_.m_gain[3] = 7;
  setting_.m_filterType[4] = 5;
  setting_.m_clockSource[6] = 4;
  setting_.m_clockFrequency[2] = 1500.0f;
  setting_.m_pacerClockSource = 2;
  setting_.m_pacerClockDivider = 10;
  setting_.m_bandPassMode = 1;
  EXPECT_EQ(ApplyToBoard(setting_, recordingBoardCalls()), 0);

  std::vector<std::string> expected = {"OpenBoard(1)"};
  // The bypass flag is sent inverted: m_bypass[1] = 1 becomes BypassChannel(1, 0), and the
  // channels left at their default send 1.
  for (int ch = 0; ch < 8; ++ch) expected.push_back(call("BypassChannel", ch, ch == 1 ? 0 : 1));
  for (int ch = 0; ch < 8; ++ch) expected.push_back(call("AC_Couple", ch, ch == 2 ? 1 : 0));
  for (int ch = 0; ch < 8; ++ch) expected.push_back(call("GainLevel", ch, ch == 3 ? 7 : 1));
  for (int ch = 0; ch < 8; ++ch) expected.push_back(call("FilterType", ch, ch == 4 ? 5 : 0));
  for (int ch = 0; ch < 8; ++ch) expected.push_back(call("ClockSource", ch, ch == 6 ? 4 : 0));
  for (int k = 0; k < 4; ++k)
    expected.push_back(call("ClockFrequency", k, k == 2 ? 1500.0f : 100000.0f));
  expected.push_back("PacerClock(2, 10)");
  expected.push_back("BandPassMode(1)");
  expected.push_back("CloseBoard(1)");
  EXPECT_EQ(boardRecorder().calls, expected);
}

TEST_F(ApplyTest, StopsAtTheFirstRefusedCallAndClosesTheBoard) {
  // The answer is tied to the whole text of the call, so the gain calls for channels 0 to 2 still
  // succeed.
  boardRecorder().answer("GainLevel(3, 1)", -2);
  EXPECT_EQ(ApplyToBoard(setting_, recordingBoardCalls()), 2);
  // One open, eight bypass calls, eight coupling calls, the gains of channels 0 to 3 and one close
  // make 22 calls, so nothing follows the refused gain but the close.
  ASSERT_EQ(boardRecorder().calls.size(), 1u + 8 + 8 + 4 + 1);
  EXPECT_EQ(boardRecorder().calls[1], "BypassChannel(0, 1)");
  EXPECT_EQ(boardRecorder().calls[9], "AC_Couple(0, 0)");
  EXPECT_EQ(boardRecorder().calls[17], "GainLevel(0, 1)");
  EXPECT_EQ(boardRecorder().calls[20], "GainLevel(3, 1)");
  EXPECT_EQ(boardRecorder().calls.back(), "CloseBoard(0)");
}

TEST_F(ApplyTest, FailedOpenReturnsItsIndexClosesNothingAndStillWritesTheProfile) {
  boardRecorder().answerEvery("OpenBoard", -7);
  setting_.m_gain[5] = 9;
  setting_.m_fc[5] = 1500.0f;
  EXPECT_EQ(ApplyToBoard(setting_, recordingBoardCalls()), 7);
  EXPECT_EQ(boardRecorder().calls, std::vector<std::string>{"OpenBoard(0)"});
  // Read back from the profile, not from setting_, to show that the refused open did not keep the
  // values from being stored.
  const BoardSetting remembered = readProfile();
  EXPECT_EQ(remembered.m_gain[5], 9);
  EXPECT_EQ(remembered.m_fc[5], 1500.0f);
}

TEST_F(ApplyTest, CloseFailureIsTheResultWhenEverythingElseSucceeded) {
  boardRecorder().answerEvery("CloseBoard", -9);
  EXPECT_EQ(ApplyToBoard(setting_, recordingBoardCalls()), 9);
}

TEST_F(ApplyTest, ExtremeBoardNumberDoesNotOverflow) {
  setting_.m_boardNumber = INT32_MIN;
  boardRecorder().answerEvery("OpenBoard", -8);
  EXPECT_EQ(ApplyToBoard(setting_, recordingBoardCalls()), 8);
  // One less than INT32_MIN does not fit in an int, and signed overflow is undefined, so the index
  // must wrap to INT32_MAX by other means.
  EXPECT_EQ(boardRecorder().calls, std::vector<std::string>{call("OpenBoard", INT32_MAX)});

  // The calibration paths count boards the same way.
  boardRecorder().reset();
  boardRecorder().answerEvery("OpenBoard_I2C", -8);
  CalibrationBytes bytes{};
  // The calibration functions hand back the call's error with its sign, -8 here, where
  // ApplyToBoard() gives 8.
  EXPECT_EQ(readCalibrationBytes(INT32_MIN, bytes, nullptr, recordingBoardCalls()), -8);
  boardRecorder().answerEvery("OpenBoard", -8);
  EXPECT_EQ(CalibrateClock(INT32_MIN, 0, 128, 128, 0, recordingBoardCalls()), -8);
  // The recorder is not reset between the two calls, so the list holds both opens and shows that
  // neither function went on after its refusal.
  EXPECT_EQ(boardRecorder().calls, (std::vector<std::string>{call("OpenBoard_I2C", INT32_MAX),
                                                             call("OpenBoard", INT32_MAX)}));
}

// After an apply the clocks' landing comes from the calibration that the apply's open loaded: no
// second session, no EEPROM read.
TEST_F(ApplyTest, ClockLandingsComeFromTheLoadedCalibrationWithoutABoardSession) {
  boardRecorder().eeprom.fill(255);  // erased: the nominal calibration
  boardRecorder().eeprom[12] = 200;  // clock 4's pots run low: 5 Hz is out of their reach
  boardRecorder().eeprom[14] = 200;
  for (float& hertz : setting_.m_clockFrequency) hertz = 100000.0f;
  setting_.m_clockFrequency[3] = 5.0f;
  const std::vector<ClockLanding> off =
      clocksOffTheirRequestAsApplied(setting_, recordingBoardCalls());
  ASSERT_EQ(off.size(), 1u);
  // Clocks count from 0 here, so 3 is the one called clock 4 above.
  EXPECT_EQ(off[0].clock, 3);
  EXPECT_GT(off[0].errorPercent, kClockTolerancePercent);
  // A single read of the table serves all four clocks.
  EXPECT_EQ(boardRecorder().calls, std::vector<std::string>{call("CalibrationTable")});

  // Without a calibration no landing can be worked out, so an empty list can also mean that
  // nothing is known about the clocks.
  boardRecorder().answerEvery("CalibrationTable", -22);
  EXPECT_TRUE(clocksOffTheirRequestAsApplied(setting_, recordingBoardCalls()).empty());
}

}  // namespace
}  // namespace bellmor::config
