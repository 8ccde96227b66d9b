/*
 * Checks which board calls ApplyBoardSetup makes for a record, in which order, and which code it
 * returns. RecordingBoard logs the calls as text, such as "GainLevel(0, 1)", and can be told to
 * answer one of them with an error code. The tests change the default record or an answer first,
 * run the apply, and then compare the log with the default sequence or with its part up to a
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apply_board_setup.h"
#include "bellmor.h"
#include "installed_board.h"

namespace bellmor::plugin {
namespace {

using testing::DefaultApplyCalls;
using testing::RecordingBoard;

class ApplyBoardSetupTest : public ::testing::Test {
 protected:
  ApplyBoardSetupTest() { FillDefaultRecord(m_record, "BELLMOR"); }

  // The calls made up to and including `last`, then the close.
  static std::vector<std::string> CallsThrough(const std::string& last) {
    // The failing call itself belongs in the list, so the loop copies before it compares. A text
    // that matches nothing would copy the whole sequence, its close included, and then gain a
    // second close.
    std::vector<std::string> calls;
    for (const std::string& call : DefaultApplyCalls()) {
      calls.push_back(call);
      if (call == last) break;
    }
    calls.push_back("CloseBoard(0)");
    return calls;
  }

  BoardSetupRecord m_record;
  RecordingBoard m_board;
};

TEST_F(ApplyBoardSetupTest, DefaultRecordSendsEverySettingBetweenOneOpenAndOneClose) {
  EXPECT_EQ(ApplyBoardSetup(m_record), SUCCESSFUL);
  EXPECT_EQ(m_board.Calls(), DefaultApplyCalls());
}

TEST_F(ApplyBoardSetupTest, FailedOpenReturnsItsCodeAndClosesNothing) {
  m_board.AnswerOpen(ERROR_NO_BOARDS_INSTALLED);
  EXPECT_EQ(ApplyBoardSetup(m_record), ERROR_NO_BOARDS_INSTALLED);
  EXPECT_EQ(m_board.Calls(), std::vector<std::string>{"OpenBoard(0)"});
}

TEST_F(ApplyBoardSetupTest, FirstFailingCallEndsTheApplyAndTheBoardIsClosed) {
  const struct {
    std::string failing;
    int code;
  } cases[] = {
      {"BypassChannel(3, 1)", ERROR_CHANNEL_NUMBER_OUT_OF_RANGE},
      {"GainLevel(0, 1)", ERROR_GAIN_OUT_OF_RANGE},
      {"ClockFrequency(2, 1000000.0)", ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE},
      {"PacerClock(0, 0)", ERROR_CLOCK_SOURCE_OUT_OF_RANGE},
      {"BandPassMode(0)", ERROR_I2C_BUS_SELECT_ADDRESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    m_board.Clear();
    m_board.Answer(c.failing, c.code);
    // The close answers success; the failing call's code is the apply's result.
    EXPECT_EQ(ApplyBoardSetup(m_record), c.code);
    EXPECT_EQ(m_board.Calls(), CallsThrough(c.failing));
    // Answering 0 again keeps this failure out of the next round, which must stop at its own call.
    m_board.Answer(c.failing, 0);
  }
}

TEST_F(ApplyBoardSetupTest, ValuesGoAsStoredAndFilterTypeSendsItsLowestBit) {
  m_record.m_boardNumber = 26;
  // Filter type and clock source are stored per pair but sent for the pair's even channel: index 2
  // goes out as channel 4, index 3 as channel 6. Type 12 has lowest bit 0 and type 13 has 1. Clock
  // frequency and gain keep their index.
  m_record.m_filterType[2] = 12;
  m_record.m_filterType[3] = 13;
  m_record.m_clockSource[1] = 7;
  m_record.m_clockFrequency[2] = 8000000.0f;
  m_record.m_pacerClockSource = 3;
  m_record.m_pacerClockDivider = 2;
  m_record.m_bandPassMode = 1;
  m_record.m_gain[5] = 11;
  ApplyBoardSetup(m_record);
  const std::vector<std::string>& calls = m_board.Calls();
  const auto has = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  EXPECT_EQ(calls.front(), "OpenBoard(26)");
  EXPECT_EQ(calls.back(), "CloseBoard(26)");
  EXPECT_TRUE(has("FilterType(4, 0)"));
  EXPECT_TRUE(has("FilterType(6, 1)"));
  EXPECT_TRUE(has("ClockSource(2, 7)"));
  EXPECT_TRUE(has("ClockFrequency(2, 8000000.0)"));
  EXPECT_TRUE(has("GainLevel(5, 11)"));
  EXPECT_TRUE(has("PacerClock(3, 2)"));
  EXPECT_TRUE(has("BandPassMode(1)"));
}

}  // namespace
}  // namespace bellmor::plugin
