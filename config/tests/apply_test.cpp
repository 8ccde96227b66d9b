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
  int closeResult = 0;
};
Recorder recorder;

std::string Text(const char* name, std::initializer_list<std::string> args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  for (const std::string& a : args) {
    text += (first ? "" : ",") + a;
    first = false;
  }
  return text + ")";
}

int Record(std::string text) {
  recorder.calls.push_back(text);
  return text == recorder.failAt ? recorder.failure : 0;
}

std::string Num(int v) {
  return std::to_string(v);
}
std::string Num(float v) {
  return std::to_string(static_cast<double>(v));
}

const BoardCalls kRecordingCalls = {
    [](int b) {
      Record(Text("OpenBoard", {Num(b)}));
      return recorder.openResult;
    },
    [](int b) {
      Record(Text("CloseBoard", {Num(b)}));
      return recorder.closeResult;
    },
    [](int ch, int v) {
      return Record(Text("BypassChannel", {Num(ch), Num(v)}));
    },
    [](int ch, int v) {
      return Record(Text("AC_Couple", {Num(ch), Num(v)}));
    },
    [](int ch, int v) {
      return Record(Text("GainLevel", {Num(ch), Num(v)}));
    },
    [](int ch, int v) {
      return Record(Text("FilterType", {Num(ch), Num(v)}));
    },
    [](int ch, int v) {
      return Record(Text("ClockSource", {Num(ch), Num(v)}));
    },
    [](int k, float f) {
      return Record(Text("ClockFrequency", {Num(k), Num(f)}));
    },
    [](int s, int d) {
      return Record(Text("PacerClock", {Num(s), Num(d)}));
    },
    [](int on) { return Record(Text("BandPassMode", {Num(on)})); },
};

class ApplyTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearProfile();
    recorder = Recorder{};
    setting_ = ReadProfile();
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

  std::vector<std::string> expected = {"OpenBoard(1)"};
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(Text("BypassChannel", {Num(ch), ch == 1 ? "0" : "1"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(Text("AC_Couple", {Num(ch), ch == 2 ? "1" : "0"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(Text("GainLevel", {Num(ch), ch == 3 ? "7" : "1"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(Text("FilterType", {Num(ch), ch == 4 ? "5" : "0"}));
  for (int ch = 0; ch < 8; ++ch)
    expected.push_back(Text("ClockSource", {Num(ch), ch == 6 ? "4" : "0"}));
  for (int k = 0; k < 4; ++k)
    expected.push_back(Text("ClockFrequency", {Num(k), Num(k == 2 ? 1500.0f : 100000.0f)}));
  expected.push_back("PacerClock(2,10)");
  expected.push_back("BandPassMode(1)");
  expected.push_back("CloseBoard(1)");
  EXPECT_EQ(recorder.calls, expected);
}

TEST_F(ApplyTest, StopsAtTheFirstRefusedCallAndClosesTheBoard) {
  recorder.failAt = "GainLevel(3,1)";
  recorder.failure = -2;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 2);
  ASSERT_EQ(recorder.calls.size(), 1u + 8 + 8 + 4 + 1);
  EXPECT_EQ(recorder.calls[1], "BypassChannel(0,1)");
  EXPECT_EQ(recorder.calls[9], "AC_Couple(0,0)");
  EXPECT_EQ(recorder.calls[17], "GainLevel(0,1)");
  EXPECT_EQ(recorder.calls[20], "GainLevel(3,1)");
  EXPECT_EQ(recorder.calls.back(), "CloseBoard(0)");
}

TEST_F(ApplyTest, FailedOpenReturnsItsIndexClosesNothingAndStillWritesTheProfile) {
  recorder.openResult = -7;
  setting_.m_gain[5] = 9;
  setting_.m_fc[5] = 1500.0f;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 7);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"OpenBoard(0)"});
  const BoardSetting remembered = ReadProfile();
  EXPECT_EQ(remembered.m_gain[5], 9);
  EXPECT_EQ(remembered.m_fc[5], 1500.0f);
}

TEST_F(ApplyTest, CloseFailureIsTheResultWhenEverythingElseSucceeded) {
  recorder.closeResult = -9;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 9);
}

TEST_F(ApplyTest, ExtremeBoardNumberDoesNotOverflow) {
  setting_.m_boardNumber = INT32_MIN;
  recorder.openResult = -8;
  EXPECT_EQ(ApplyToBoard(setting_, kRecordingCalls), 8);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{Text("OpenBoard", {Num(INT32_MAX)})});
}

}  // namespace
}  // namespace bellmor::config
