/*
 * Drives the loaded plug-in from outside, through the messages a host sends, and checks what comes
 * back. Each test gets its own TestHost and recorder from the fixture, sends messages to a module,
 * then compares the answer with the module's data record, the recorded board calls and the dialogs
 * that opened. Dialog steps have to be scripted before the message that opens the dialog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bellmor.h"
#include "board_setup_record.h"
#include "dialog_driver.h"
#include "installed_board.h"
#include "result_names.h"
#include "test_host.h"

namespace bellmor::plugin::testing {
namespace {

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_host.Load(FERNHOOK_UNDER_TEST), 1);
    // The table goes in through a function looked up in the loaded library, so Load has to come
    // first; without a library UseBoardCalls does nothing.
    m_recorder.emplace([this](const BoardCalls* calls) { m_host.UseBoardCalls(calls); });
  }

  RecordingBoard& Board() { return *m_recorder; }

  static BoardSetupRecord& RecordOf(HostModule* module) {
    return *static_cast<BoardSetupRecord*>(module->dataRecord);
  }

  TestHost m_host;
  // Declared after m_host so that it is destroyed first: its destructor calls back into m_host to
  // take the table out.
  std::optional<RecordingBoard> m_recorder;
};

TEST_F(ModuleTest, InsertionFillsTheDefaultsAndAppliesThemWithExactlyTheseCalls) {
  DialogScript script;
  HostModule* module = m_host.NewModule();
  // The filler lets a byte that insertion leaves unwritten show up in the memcmp below.
  std::memset(module->dataRecord, 0x77, kBoardSetupRecordSize);
  EXPECT_EQ(m_host.Send(module, 101), 1);
  EXPECT_EQ(Board().Calls(), DefaultApplyCalls());
  BoardSetupRecord expected;
  FillDefaultRecord(expected, "BELLMOR");
  EXPECT_EQ(std::memcmp(&RecordOf(module), &expected, sizeof expected), 0);
  EXPECT_STREQ(RecordOf(module).m_channelNames[3], "BELLMOR 3");
  EXPECT_EQ(script.UnexpectedDialogs(), 0);  // success opens no dialog
}

TEST_F(ModuleTest, AFailedApplyStoresItsCodeAndOpensTheDialogNamingIt) {
  DialogScript script;
  std::string resultLine;
  script.Then([&](HWND dialog) {
    // The text is copied while the dialog still exists; the checks run after it has closed.
    resultLine = Text(dialog, 1018);
    Click(dialog, IDCANCEL);
  });
  Board().AnswerOpen(ERROR_NO_BOARDS_INSTALLED);
  HostModule* module = m_host.Insert();
  EXPECT_EQ(RecordOf(module).m_lastResult, ERROR_NO_BOARDS_INSTALLED);
  EXPECT_EQ(Board().Calls(), std::vector<std::string>{"OpenBoard(0)"});  // no close
  EXPECT_EQ(script.StepsRun(), 1);
  EXPECT_EQ(resultLine, ResultNameEntry(7));

  // Message 105 applies the record as it stands; the first failing call ends it with a close.
  Board().AnswerOpen(0);
  // Clear empties the call list but keeps the answers, which is why OpenBoard is set back to 0
  // separately.
  Board().Clear();
  RecordOf(module).m_clockFrequency[2] = 8000000.0f;
  // Answers are matched by text, so the frequency must be spelled as the recorder prints a float,
  // with its decimal.
  Board().Answer("ClockFrequency(2, 8000000.0)", ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE);
  script.Then([&](HWND dialog) {
    resultLine = Text(dialog, 1018);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(m_host.Send(module, 105), 1);
  EXPECT_EQ(RecordOf(module).m_lastResult, ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE);
  EXPECT_EQ(Board().Calls().back(), "CloseBoard(0)");
  // The close directly follows the refused call, so clock 3, the pacer and the band-pass mode were
  // never sent.
  EXPECT_EQ(Board().Calls()[Board().Calls().size() - 2], "ClockFrequency(2, 8000000.0)");
  EXPECT_EQ(resultLine, ResultNameEntry(5));
  EXPECT_EQ(script.UnexpectedDialogs(), 0);
}

TEST_F(ModuleTest, ConnectionTestAcceptsTheListedTypeCodesOnly) {
  HostModule* module = m_host.NewModule();
  HostModule* source = m_host.NewModule("Source");
  module->inputs[0] = source;
  for (const auto& [code, answer] : std::vector<std::pair<uint16_t, intptr_t>>{
           {0, 1}, {10, 1}, {11, 1}, {12, 0}, {20, 1}, {21, 1}, {22, 0}, {100, 0}}) {
    source->typeCode = code;
    EXPECT_EQ(m_host.Send(module, 201, 0), answer) << code;
  }
  // An input with no module, or an input number the host does not have, is refused.
  EXPECT_EQ(m_host.Send(module, 201, 1), 0);
  EXPECT_EQ(m_host.Send(module, 201, 8), 0);
  EXPECT_EQ(m_host.Send(module, 201, -1), 0);
}

TEST_F(ModuleTest, FixedAnswersAndEverythingElseToTheHostsDefaultAction) {
  HostModule* module = m_host.NewModule();
  for (uint32_t message : {1u, 102u, 104u, 106u, 107u}) EXPECT_EQ(m_host.Send(module, message), 1);
  uint8_t block[312];
  std::memset(block, 0xA5, sizeof block);
  for (uint32_t message : {117u, 118u, 119u, 120u, 121u, 122u, 123u})
    EXPECT_EQ(m_host.Send(module, message, 0, reinterpret_cast<intptr_t>(block)), 0);
  for (uint8_t b : block) ASSERT_EQ(b, 0xA5);
  // A reference to the host's live list: empty here, and one entry long after the next Send
  // without being fetched again.
  const auto& defaultActions = m_host.host.defaultActions();
  EXPECT_TRUE(defaultActions.empty());
  // The host's default action answers 1 to message 1 alone; the plug-in answers 1 to 1 itself,
  // so a 0 here is the host's answer passed on.
  EXPECT_EQ(m_host.Send(module, 2, 5, 6), 0);
  ASSERT_EQ(defaultActions.size(), 1u);
  EXPECT_EQ(defaultActions[0].module, module);
  EXPECT_EQ(defaultActions[0].message, 2u);
  EXPECT_EQ(defaultActions[0].p1, 5);
  EXPECT_EQ(defaultActions[0].p2, 6);
  EXPECT_TRUE(Board().Calls().empty());
}

}  // namespace
}  // namespace bellmor::plugin::testing
