/*
 * Checks ApplyToBoard against a table of functions that records the calls as text instead of
 * reaching a board. A test changes some fields of a default setting, applies it, and compares the
 * recorded calls and the returned number. A board function refuses with a negative result, and
 * ApplyToBoard is expected to return the same number made positive. The recorder is a global
 * because the captureless functions in the table have nowhere else to keep state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apply.h"
#include "profile.h"
#include "temporary_profile.h"

namespace bellmor::config {
namespace {

// Records every board call as text ("GainLevel(3,1)") and answers `failure` to the call whose
// text equals `failAt` (or to every OpenBoard when `openResult` is set).
struct Recorder {
  std::vector<std::string> calls;
  std::string failAt;
  int failure = 0;
  int openResult = 0;
  // Answers every CloseBoard, as openResult does OpenBoard.
  int closeResult = 0;
};
Recorder recorder;

std::string callText(const char* name, std::initializer_list<std::string> args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  for (const std::string& a : args) {
    text += (first ? "" : ",") + a;
    first = false;
  }
  return text + ")";
}

int record(std::string text) {
  recorder.calls.push_back(text);
  return text == recorder.failAt ? recorder.failure : 0;
}

std::string num(int v) {
  return std::to_string(v);
}
// Gives six decimals, so 1500.0f reads "1500.000000". Expected texts must be built with this same
// function to match.
std::string num(float v) {
  return std::to_string(static_cast<double>(v));
}

const BoardCalls kRecordingCalls = {
    [](int b) {
      // The answer of record is dropped here and in CloseBoard, so failAt has no effect on these
      // two; their results come from fields of their own.
      record(callText("OpenBoard", {num(b)}));
      return recorder.openResult;
    },
    [](int b) {
      record(callText("CloseBoard", {num(b)}));
      return recorder.closeResult;
    },
    [](int ch, int v) {
      return record(callText("BypassChannel", {num(ch), num(v)}));
    },
    [](int ch, int v) {
      return record(callText("AC_Couple", {num(ch), num(v)}));
    },
    [](int ch, int v) {
      return record(callText("GainLevel", {num(ch), num(v)}));
    },
    [](int ch, int v) {
      return record(callText("FilterType", {num(ch), num(v)}));
    },
    [](int ch, int v) {
      return record(callText("ClockSource", {num(ch), num(v)}));
    },
    [](int k, float f) {
      return record(callText("ClockFrequency", {num(k), num(f)}));
    },
    [](int s, int d) {
      return record(callText("PacerClock", {num(s), num(d)}));
    },
    [](int on) { return record(callText("BandPassMode", {num(on)})); },
};

class ApplyTest : public testing::Test {
 protected:
  // The profile is cleared before it is read, so every test starts from the defaults. Applying
  // writes the profile, and without this the values of one test would reach the next.
  void SetUp() override {
    clearProfile();
    recorder = Recorder{};
    setting_ = readProfile();
  }
  BoardSetting setting_;
};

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
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 0);

  // Two values change on the way to the board. Board number 2 is opened as 1, counting from zero,
  // and the bypass flag is inverted: channel 1, the bypassed one, gets 0 and the others get 1.
  std::vector<std::string> expected = {"OpenBoard(1)"};
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(callText("BypassChannel", {num(ch), ch == 1 ? "0" : "1"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(callText("AC_Couple", {num(ch), ch == 2 ? "1" : "0"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(callText("GainLevel", {num(ch), ch == 3 ? "7" : "1"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(callText("FilterType", {num(ch), ch == 4 ? "5" : "0"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(callText("ClockSource", {num(ch), ch == 6 ? "4" : "0"}));
  // Clock 2 has the value set above; the other three have the default of 100000.
  for (int k = 0; k < 4; ++k)
    expected.push_back(callText("ClockFrequency", {num(k), num(k == 2 ? 1500.0f : 100000.0f)}));
  expected.push_back("PacerClock(2,10)");
  expected.push_back("BandPassMode(1)");
  expected.push_back("CloseBoard(1)");
  EXPECT_EQ(recorder.calls, expected);
}

TEST_F(ApplyTest, StopsAtTheFirstRefusedCallAndClosesTheBoard) {
  recorder.failAt = "GainLevel(3,1)";
  recorder.failure = -2;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 2);
  // One open, eight bypass and eight coupling calls, the gains of channels 0 to 3 with the refused
  // one last, and the close: 22 calls.
  ASSERT_EQ(recorder.calls.size(), 1u + 8 + 8 + 4 + 1);
  EXPECT_EQ(recorder.calls[1], "BypassChannel(0,1)");
  EXPECT_EQ(recorder.calls[9], "AC_Couple(0,0)");
  EXPECT_EQ(recorder.calls[17], "GainLevel(0,1)");
  EXPECT_EQ(recorder.calls[20], "GainLevel(3,1)");
  EXPECT_EQ(recorder.calls.back(), "CloseBoard(0)");
}

// A board that did not open must not be closed. The changed gain and cut-off are still found in
// the profile, so remembering the setting does not depend on the board.
TEST_F(ApplyTest, FailedOpenReturnsItsIndexClosesNothingAndStillWritesTheProfile) {
  recorder.openResult = -7;
  setting_.m_gain[5] = 9;
  setting_.m_fc[5] = 1500.0f;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 7);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"OpenBoard(0)"});
  const BoardSetting remembered = readProfile();
  EXPECT_EQ(remembered.m_gain[5], 9);
  EXPECT_EQ(remembered.m_fc[5], 1500.0f);
}

TEST_F(ApplyTest, CloseFailureIsTheResultWhenEverythingElseSucceeded) {
  recorder.closeResult = -9;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 9);
}

TEST_F(ApplyTest, ExtremeBoardNumberDoesNotOverflow) {
  // One less than the smallest integer does not fit, and the number is expected to wrap round to
  // the largest. The refused open ends the run there, leaving a single call to compare.
  setting_.m_boardNumber = INT32_MIN;
  recorder.openResult = -8;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 8);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{callText("OpenBoard", {num(INT32_MAX)})});
}

}  // namespace
}  // namespace bellmor::config
