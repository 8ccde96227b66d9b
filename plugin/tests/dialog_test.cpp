/*
 * Drives the set-up dialog as a person would and checks its controls, the module's stored record
 * and the board calls that follow Ok. A test inserts a module, may change its record, and sends
 * message 103, which opens the modal dialog; the script's step then runs inside the dialog's event
 * loop and has to close it with Ok or Cancel. While the dialog is open, edits go to a working
 * copy, so the record is checked after the dialog has closed. Board calls end up in a recorder
 * instead of on a board, and the recorder can answer a chosen call with an error.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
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
#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

// Channel c's button is kChannel0 + c. The row has sixteen buttons, of which the first eight can
// be active.
constexpr int kLess = 23000, kMore = 23001, kChannel0 = 23002;

class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_host.Load(FERNHOOK_UNDER_TEST), 1);
    // The recorder passes its call table to the plug-in through the host, so it can only be built
    // once the plug-in is loaded; hence the optional.
    m_recorder.emplace([this](const BoardCalls* calls) { m_host.UseBoardCalls(calls); });
  }

  // A module with the defaults applied, its channel count set, made current.
  HostModule* Module(int32_t channelCount = 8) {
    HostModule* module = m_host.Insert("Amp", channelCount);
    // Inserting the module already applies its defaults to the board. Clearing the log leaves only
    // the calls that the test itself causes.
    m_recorder->Clear();
    return module;
  }

  // Runs `step` in the set-up dialog that message 103 opens.
  void InDialog(HostModule* module, DialogScript::Step step) {
    // The script has to exist before the message is sent, because Send returns only after the
    // dialog has closed. One step and no unexpected dialog also means that the dialog did not open
    // a second time, as it does after a failed apply.
    DialogScript script;
    script.Then(std::move(step));
    EXPECT_EQ(m_host.Send(module, 103), 1);
    EXPECT_EQ(script.StepsRun(), 1);
    EXPECT_EQ(script.UnexpectedDialogs(), 0);
  }

  static BoardSetupRecord& RecordOf(HostModule* module) {
    // This is the module's live record, not a copy: a test writes to it before the dialog opens
    // and reads from it what Ok stored.
    return *static_cast<BoardSetupRecord*>(module->dataRecord);
  }

  TestHost m_host;
  // Declared after m_host and so destroyed before it, while the host that its callback uses still
  // exists.
  std::optional<RecordingBoard> m_recorder;
};

// Joins the buttons' states into one string, a digit for each. For a channel button 1 is selected,
// 2 active, 3 inactive and 0 a place beyond the eighth. The less button uses 0 disabled, 1 ready
// and 2 pressed; the more button 3 disabled, 4 ready and 5 pressed.
std::string States(HWND dialog, int first, int count) {
  std::string states;
  for (int i = 0; i < count; ++i) states += std::to_string(ButtonStateOf(dialog, first + i));
  return states;
}

TEST_F(SetupDialogTest, OpensOnTheFirstChannelOfTheModule) {
  HostModule* module = Module(3);
  InDialog(module, [&](HWND dialog) {
    EXPECT_EQ(States(dialog, kChannel0, 16), "1223333300000000");
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 1);
    EXPECT_EQ(ButtonStateOf(dialog, kMore), 4);
    EXPECT_EQ(Text(dialog, 23018), "Amp");
    EXPECT_EQ(Text(dialog, 23019), "Amp module");
    EXPECT_EQ(Text(dialog, 23020), "0");
    EXPECT_EQ(Text(dialog, 23021), "BELLMOR 0");
    EXPECT_EQ(Text(dialog, 1090), "0");
    EXPECT_EQ(Text(dialog, 1091), "20000.0");
    EXPECT_EQ(Text(dialog, 1092), "0");
    EXPECT_EQ(Text(dialog, 1017), " Disabled");
    EXPECT_EQ(Text(dialog, 1107), "1000000.0");
    EXPECT_EQ(Text(dialog, 1018), "");
    // The radio buttons are numbered from the first of their group, so 1097 is gain 1 (1096 + 1)
    // while the other three stand for value 0.
    for (int control : {1070, 1074, 1097, 1062}) EXPECT_TRUE(IsChecked(dialog, control));
    EXPECT_FALSE(IsChecked(dialog, 1088));
    EXPECT_FALSE(IsChecked(dialog, 1108));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 23018));
    SavePng(dialog, "setup_dialog");
    Click(dialog, IDCANCEL);
  });
}

TEST_F(SetupDialogTest, MoreAndLessChangeTheActiveChannels) {
  HostModule* module = Module(7);
  InDialog(module, [&](HWND dialog) {
    Click(dialog, kMore);
    EXPECT_EQ(States(dialog, kChannel0, 8), "12222222");
    EXPECT_EQ(ButtonStateOf(dialog, kMore), 3);
    Click(dialog, kMore);  // disabled: nothing
    EXPECT_EQ(States(dialog, kChannel0, 8), "12222222");
    Click(dialog, kLess);
    EXPECT_EQ(ButtonStateOf(dialog, kMore), 4);
    EXPECT_EQ(States(dialog, kChannel0, 16), "1222222300000000");
    Click(dialog, IDOK);
  });
  // Ok calls ChangeModuleSize even though the count went from 7 to 8 and back to 7.
  EXPECT_EQ(m_host.ServiceCalls("ChangeModuleSize"), 1);
  EXPECT_EQ(int32_t{module->channelCount}, 7);
}

TEST_F(SetupDialogTest, LessMovesTheSelectionOffTheRemovedChannel) {
  HostModule* module = Module(2);
  InDialog(module, [&](HWND dialog) {
    Click(dialog, kChannel0 + 1);
    EXPECT_EQ(States(dialog, kChannel0, 3), "213");
    EXPECT_EQ(Text(dialog, 23020), "1");
    Click(dialog, kLess);
    // With channel 1 gone, only channel 0 is left to select, and the less button is disabled
    // because one channel is the minimum.
    EXPECT_EQ(States(dialog, kChannel0, 3), "133");
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 0);
    EXPECT_EQ(Text(dialog, 23020), "0");
    Click(dialog, kLess);  // disabled at one channel
    EXPECT_EQ(States(dialog, kChannel0, 3), "133");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(int32_t{module->channelCount}, 1);
}

TEST_F(SetupDialogTest, ALessMorePressCapturesTheMouseUntilItsRelease) {
  HostModule* module = Module(5);
  InDialog(module, [&](HWND dialog) {
    Click(dialog, kChannel0 + 2);
    Press(dialog, kLess);
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 2);
    EXPECT_EQ(GetCapture(), GetDlgItem(dialog, kLess));
    SavePng(dialog, "setup_dialog_less_pressed");
    Release(dialog, kLess, /*outside=*/true);  // still the less command
    EXPECT_EQ(GetCapture(), nullptr);
    // Five active channels became four although the mouse was let go outside the button: with the
    // mouse captured, the release still reaches it and counts as a click.
    EXPECT_EQ(States(dialog, kChannel0, 8), "22123333");
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 1);

    // Disabled while pressed (a refresh during the press): the capture goes, no command follows.
    Press(dialog, kLess);
    // The message goes straight to the button while it is held down. The release after it must not
    // remove another channel, so the row stays at four active ones.
    SendMessage(GetDlgItem(dialog, kLess), 254, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    Release(dialog, kLess);
    EXPECT_EQ(States(dialog, kChannel0, 8), "22123333");
    Click(dialog, IDCANCEL);
  });
}

TEST_F(SetupDialogTest, AtOneChannelLessIgnoresPressesAndMoreShowsItsPressedFace) {
  HostModule* module = Module(1);
  InDialog(module, [&](HWND dialog) {
    Press(dialog, kLess);
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    Release(dialog, kLess);
    Press(dialog, kMore);
    // The more button goes from 4 to 5 while pressed. Its release makes channel 1 active, which
    // also takes the less button from 0 back to 1.
    EXPECT_EQ(ButtonStateOf(dialog, kMore), 5);
    SavePng(dialog, "setup_dialog_more_pressed");
    Release(dialog, kMore);
    EXPECT_EQ(States(dialog, kChannel0, 3), "123");
    EXPECT_EQ(ButtonStateOf(dialog, kLess), 1);
    Click(dialog, IDCANCEL);
  });
}

// Records the channel buttons' double-click notifications that reach the dialog.
std::vector<UINT> g_dialogMessages;
WNDPROC g_dialogProc = nullptr;
// A window procedure is a plain function and cannot capture anything, so the log and the former
// procedure are globals. Each message is passed on, so the dialog behaves as it would without the
// spy.
LRESULT SpyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 1027 || message == 1028) g_dialogMessages.push_back(message);
  return g_dialogProc(window, message, wParam, lParam);
}

TEST_F(SetupDialogTest, WhileAnExperimentRunsCountsAreFixedAndDoubleClicksSendNothing) {
  HostModule* module = Module(4);
  for (uint32_t running : {0u, 1u}) {
    // The flag is set before the dialog opens, because the less and more buttons are checked as
    // they first appear.
    m_host.SetExperimentRunning(running != 0);
    g_dialogMessages.clear();
    InDialog(module, [&](HWND dialog) {
      // GWLP_WNDPROC replaces the window's procedure, which sees a message before the dialog
      // procedure does. The call returns the former one, which SpyProc needs to pass messages on.
      g_dialogProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(dialog, GWLP_WNDPROC, reinterpret_cast<intptr_t>(SpyProc)));
      EXPECT_EQ(ButtonStateOf(dialog, kLess), running ? 0 : 1);
      EXPECT_EQ(ButtonStateOf(dialog, kMore), running ? 3 : 4);
      DoubleClick(dialog, kChannel0 + 1);
      DoubleClick(dialog, kChannel0 + 1, Qt::RightButton);
      Click(dialog, kChannel0 + 2);  // single clicks still select
      EXPECT_EQ(States(dialog, kChannel0, 4), "2212");
      if (running) SavePng(dialog, "setup_dialog_experiment_running");
      Click(dialog, IDCANCEL);
    });
    // Without an experiment the left double-click arrives as 1027 and the right one as 1028, in
    // the order they were made; during an experiment neither arrives.
    const std::vector<UINT> expected =
        running ? std::vector<UINT>() : std::vector<UINT>{1027, 1028};
    EXPECT_EQ(g_dialogMessages, expected);
  }
}

TEST_F(SetupDialogTest, MoreThanEightChannelsShowAndReturnAsEight) {
  HostModule* module = Module(12);
  InDialog(module, [&](HWND dialog) {
    EXPECT_EQ(States(dialog, kChannel0, 16), "1222222200000000");
    EXPECT_EQ(ButtonStateOf(dialog, kMore), 3);
    Click(dialog, IDOK);
  });
  // Ok writes back the eight channels that the dialog could show, so the module shrinks from 12 to
  // 8.
  EXPECT_EQ(int32_t{module->channelCount}, 8);
}

TEST_F(SetupDialogTest, EverySelectorRefreshCentresTheDialogOverTheHost) {
  HostModule* module = Module(4);
  MoveWindow(m_host.Window(), 10, 30, 500, 400, 1);
  InDialog(module, [&](HWND dialog) {
    MoveWindow(dialog, 3, 3, 100, 100, 0);  // dragged aside (and smaller)
    RECT frame;
    // The size is read back because the window need not have taken the 100 x 100 asked for; the
    // expected position is worked out from the real one.
    GetWindowRect(dialog, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    Click(dialog, kChannel0 + 1);
    RECT client;
    GetClientRect(m_host.Window(), &client);
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(m_host.Window(), &centre);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The limit to the right and bottom screen edges comes first and the limit to 0 last, so the
    // top left corner wins when both cannot hold. A dialog 100 wider than the screen gives at most
    // -100 here, which then becomes 0.
    int x = std::min<int>(centre.x - width / 2, screenWidth - width);
    int y = std::min<int>(centre.y - height / 2, screenHeight - height);
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.left, std::max(x, 0));
    EXPECT_EQ(frame.top, std::max(y, 0));
    EXPECT_EQ(frame.right - frame.left, width);

    // Larger than the screen: the top left corner of the screen.
    MoveWindow(dialog, 50, 50, screenWidth + 100, screenHeight + 100, 0);
    Click(dialog, kChannel0 + 2);
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    Click(dialog, IDCANCEL);
  });
}

// The first centring, at WM_INITDIALOG, already holds: the dialog's window rectangle is final
// by then. A host client area of 900 x 681 at (x, 101) on the 800 x 800 screen centres the
// 832 x 495 dialog at (0, 194).
TEST_F(SetupDialogTest, TheFirstCentringHoldsOnceTheDialogIsShown) {
  HostModule* module = Module(4);
  RECT outer, client;
  GetWindowRect(m_host.Window(), &outer);
  GetClientRect(m_host.Window(), &client);
  POINT origin{0, 0};
  ClientToScreen(m_host.Window(), &origin);
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
  // MoveWindow takes the outer frame, so the borders and everything above the client area are
  // added to the wanted client size and taken off its top. Vertically the centre is 101 + 340 =
  // 441, and 441 - 247 = 194. Horizontally 800 - 832 = -32 is the upper limit, which is raised to
  // 0.
  MoveWindow(m_host.Window(), 0, 101 - (origin.y - outer.top),
             900 + (outer.right - outer.left) - client.right,
             681 + (outer.bottom - outer.top) - client.bottom, 1);
  InDialog(module, [&](HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.right - frame.left, 832);
    EXPECT_EQ(frame.bottom - frame.top, 495);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 194);
    Click(dialog, IDCANCEL);
  });
}

LONG FontWeight(HWND window) {
  // Zeroed first, so that a window without a readable font gives weight 0, which equals neither
  // FW_NORMAL nor FW_BOLD.
  LOGFONT font{};
  GetObject(reinterpret_cast<HGDIOBJ>(SendMessage(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfWeight;
}

TEST_F(SetupDialogTest, LabelsAndButtonsGetANormalWeightFontEditsKeepTheDialogFont) {
  HostModule* module = Module(4);
  // The second dialog must find the font that the first one made: one object is on the host's
  // stack each time, and it is created once in all. Only Finish deletes it.
  for (int dialogs = 0; dialogs < 2; ++dialogs) {
    InDialog(module, [&](HWND dialog) {
      ASSERT_EQ(m_host.host.stackedObjects().size(), 1u);
      const auto normal = reinterpret_cast<LRESULT>(*m_host.host.stackedObjects().begin());
      for (int control : {1036, 1024, 1074, 1088, 1, 1038, kChannel0, kLess}) {
        EXPECT_EQ(SendDlgItemMessage(dialog, control, WM_GETFONT, 0, 0), normal) << control;
        EXPECT_EQ(FontWeight(GetDlgItem(dialog, control)), FW_NORMAL) << control;
      }
      for (int control : {23018, 23019, 23021, 1090, 1091, 1092}) {
        EXPECT_NE(SendDlgItemMessage(dialog, control, WM_GETFONT, 0, 0), normal) << control;
        EXPECT_EQ(FontWeight(GetDlgItem(dialog, control)), FW_BOLD) << control;
      }
      Click(dialog, IDCANCEL);
    });
  }
  EXPECT_EQ(m_host.ServiceCalls("CreateStackedFontIndirect"), 1);
  m_host.Finish();
  EXPECT_EQ(m_host.ServiceCalls("DeleteStackedObject"), 1);
  EXPECT_TRUE(m_host.host.stackedObjects().empty());
}

TEST_F(SetupDialogTest, BoardNumbersAreHexadecimal) {
  HostModule* module = Module();
  RecordOf(module).m_boardNumber = 26;
  InDialog(module, [&](HWND dialog) {
    // 26 is 1a in hexadecimal, and the typed "10" is read back as 16. The recorder writes the
    // number in decimal.
    EXPECT_EQ(Text(dialog, 1090), "1a");
    Type(dialog, 1090, "10");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(RecordOf(module).m_boardNumber, 16);
  EXPECT_EQ(m_recorder->Calls().front(), "OpenBoard(16)");
}

TEST_F(SetupDialogTest, PacerClockIsItsSourceClockOverTheDivider) {
  HostModule* module = Module();
  RecordOf(module).m_pacerClockSource = 1;
  RecordOf(module).m_pacerClockDivider = 4;
  InDialog(module, [&](HWND dialog) {
    EXPECT_TRUE(IsChecked(dialog, 1071));
    // A source clock of 1000000 over divider 4 gives 250000. Divider 0 switches the pacer off
    // instead of dividing, and the text follows the typing without waiting for Ok.
    EXPECT_EQ(Text(dialog, 1017), "250000.0");
    Type(dialog, 1092, "0");
    EXPECT_EQ(Text(dialog, 1017), " Disabled");
    Type(dialog, 1092, "10");
    Click(dialog, 1072);
    EXPECT_EQ(Text(dialog, 1017), "100000.0");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(RecordOf(module).m_pacerClockSource, 2);
  EXPECT_EQ(RecordOf(module).m_pacerClockDivider, 10);
}

TEST_F(SetupDialogTest, FilterClockFollowsThePairsCutOffAndFilterType) {
  HostModule* module = Module();
  InDialog(module, [&](HWND dialog) {
    // Pair 1 leaves internal clock 2 first: the clock shows the pair that changed it last.
    Click(dialog, kChannel0 + 2);
    Click(dialog, 1069);  // "External Clock 4"
    EXPECT_EQ(Text(dialog, 1107), " External");
    Click(dialog, kChannel0);
    // Pair 0 now uses clock index 1, which was pair 1's by default. The typed cut-off is
    // multiplied by the filter type's clock ratio, about 126.58 for type 2, so 10000 gives
    // 1265823.
    Click(dialog, 1063);  // pair 0 on "Internal Clock 2"
    Click(dialog, 1076);  // filter type 2
    Type(dialog, 1091, "10000");
    EXPECT_EQ(Text(dialog, 1107), "1265823.0");
    Click(dialog, IDOK);
  });
  const BoardSetupRecord& r = RecordOf(module);
  EXPECT_EQ(r.m_clockSource[0], 1);
  EXPECT_EQ(r.m_filterType[0], 2);
  EXPECT_EQ(r.m_cutoff[0], 10000.0f);
  // Frequencies are indexed by internal clock, but sources, types and cut-offs by pair: pair 0's
  // cut-off therefore changes entry 1, and the other three clocks keep their value.
  EXPECT_EQ(r.m_clockFrequency[1], 1265823.0f);
  EXPECT_EQ(r.m_clockSource[1], 7);
  for (int n : {0, 2, 3}) EXPECT_EQ(r.m_clockFrequency[n], 1000000.0f) << n;
  const auto& calls = m_recorder->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ClockFrequency(1, 1265823.0)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "FilterType(0, 0)"), calls.end());
}

TEST_F(SetupDialogTest, AnOddChannelShowsAndChangesItsPairsSettings) {
  HostModule* module = Module();
  BoardSetupRecord& r = RecordOf(module);
  r.m_filterType[1] = 5;
  r.m_clockSource[1] = 2;
  r.m_cutoff[1] = 5000.0f;
  r.m_gain[3] = 7;
  InDialog(module, [&](HWND dialog) {
    Click(dialog, kChannel0 + 3);
    EXPECT_EQ(Text(dialog, 23020), "3");
    EXPECT_EQ(Text(dialog, 23021), "BELLMOR 3");
    // Channel 3 belongs to pair 1 (3 / 2), so type 5 is button 1074 + 5 and source 2 is 1062 + 2.
    // Gain is kept per channel: 7 is button 1096 + 7.
    EXPECT_TRUE(IsChecked(dialog, 1079));
    EXPECT_TRUE(IsChecked(dialog, 1064));
    EXPECT_TRUE(IsChecked(dialog, 1103));
    EXPECT_EQ(Text(dialog, 1091), "5000.0");
    Click(dialog, 1080);
    Click(dialog, kChannel0 + 2);
    EXPECT_TRUE(IsChecked(dialog, 1080));
    EXPECT_TRUE(IsChecked(dialog, 1097));  // channel 2's own gain
    Click(dialog, IDOK);
  });
  EXPECT_EQ(r.m_filterType[1], 6);
}

TEST_F(SetupDialogTest, ResultLineNamesTheStoredCode) {
  HostModule* module = Module();
  // Code -2 has an entry in the table of names; -31 lies beyond its last code, -28, so the line
  // gives the number instead.
  for (const auto& [code, line] : std::vector<std::pair<int, std::string>>{
           {ERROR_GAIN_OUT_OF_RANGE, ResultNameEntry(2)}, {-31, ResultLineText(-31)}}) {
    RecordOf(module).m_lastResult = code;
    // The copies are named in the capture list because a lambda cannot capture structured bindings
    // directly before C++20.
    InDialog(module, [&, code = code, line = line](HWND dialog) {
      EXPECT_EQ(Text(dialog, 1018), line);
      if (code == -31) SavePng(dialog, "setup_dialog_result_line");
      Click(dialog, IDCANCEL);
    });
  }
  EXPECT_NE(ResultLineText(-31).find("UNKNOWN RESULT CODE -31"), std::string::npos);
}

TEST_F(SetupDialogTest, CancelKeepsEverythingAsItWas) {
  HostModule* module = Module(4);
  // A copy of the record, compared byte by byte after the dialog, so a change to any field counts.
  const BoardSetupRecord before = RecordOf(module);
  InDialog(module, [&](HWND dialog) {
    Type(dialog, 23018, "Other");
    Type(dialog, 23019, "Changed");
    Type(dialog, 23021, "Renamed");
    Click(dialog, 1100);
    Click(dialog, 1088);
    Click(dialog, kMore);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(std::memcmp(&before, &RecordOf(module), sizeof before), 0);
  EXPECT_STREQ(module->name, "Amp");
  EXPECT_STREQ(module->description, "Amp module");
  EXPECT_EQ(int32_t{module->channelCount}, 4);
  EXPECT_EQ(m_host.ServiceCalls("ChangeModuleSize"), 0);
  EXPECT_TRUE(m_recorder->Calls().empty());
  // No block in use means that the working copy was freed on Cancel too.
  EXPECT_EQ(m_host.host.blocksInUse(), 0u);
}

TEST_F(SetupDialogTest, OkStoresNamesWithinTheirLimitsAndTheToggles) {
  HostModule* module = Module(4);
  InDialog(module, [&](HWND dialog) {
    Type(dialog, 23021, "ABCDEFGHIJKLMNOPQRSTU");  // 21 characters: the edit takes 20
    EXPECT_EQ(Text(dialog, 23021), "ABCDEFGHIJKLMNOPQRST");
    Type(dialog, 23018, "Thirteen chrs");
    Type(dialog, 23019, std::string(41, 'd'));
    Click(dialog, 1088);
    Click(dialog, 1108);
    Click(dialog, IDOK);
  });
  const BoardSetupRecord& r = RecordOf(module);
  EXPECT_STREQ(r.m_channelNames[0], "ABCDEFGHIJKLMNOPQRST");
  // The thirteenth character is dropped, as names hold 12; descriptions hold 40 of the 41 typed.
  // AC coupling changes for the selected channel only, while band-pass mode is one value for the
  // board.
  EXPECT_STREQ(module->name, "Thirteen chr");
  EXPECT_EQ(std::string(module->description), std::string(40, 'd'));
  EXPECT_EQ(r.m_bandPassMode, 1);
  EXPECT_EQ(r.m_acCouple[0], 1);
  EXPECT_EQ(r.m_acCouple[1], 0);
  EXPECT_EQ(m_host.host.blocksInUse(), 0u);
}

TEST_F(SetupDialogTest, CopyMessagesSpreadTheSelectedChannelOverTheActiveOnes) {
  HostModule* module = Module(4);
  InDialog(module, [&](HWND dialog) {
    Type(dialog, 23021, "Left");  // the channel name field had the focus last
    // Message 1031 copies just the last change: first the name, and after the click on 1100 the
    // gain (1100 - 1096 = 4).
    SendMessage(dialog, 1031, 0, 0);
    Click(dialog, 1100);  // gain "10"
    SendMessage(dialog, 1031, 0, 0);
    Click(dialog, kChannel0 + 1);
    Click(dialog, 1067);  // pair 0 on "External Clock 2"
    Click(dialog, 1075);
    // Message 1032 copies the whole setting of channel 1, including its pair's source 5 (1067 -
    // 1062) and filter type 1. Four active channels are pairs 0 and 1, so pair 2 keeps source 2.
    SendMessage(dialog, 1032, 0, 0);
    Click(dialog, IDOK);
  });
  const BoardSetupRecord& r = RecordOf(module);
  for (int c = 0; c < 4; ++c) {
    EXPECT_STREQ(r.m_channelNames[c], "Left") << c;
    EXPECT_EQ(r.m_gain[c], 4) << c;
  }
  EXPECT_STREQ(r.m_channelNames[4], "BELLMOR 4");  // beyond the active channels
  EXPECT_EQ(r.m_gain[4], 1);
  EXPECT_EQ(r.m_clockSource[1], 5);
  EXPECT_EQ(r.m_filterType[1], 1);
  EXPECT_EQ(r.m_clockSource[2], 2);
}

TEST_F(SetupDialogTest, WithoutAWorkingCopyTheDialogEndsAtOnce) {
  HostModule* module = Module();
  // Set after the insertion, so that only the dialog's own allocation fails.
  m_host.host.failService("MemAlloc");
  // A script without steps cancels and counts any dialog that does stay open, so the test cannot
  // hang in a modal loop.
  DialogScript script;
  EXPECT_EQ(m_host.Send(module, 103), 1);
  EXPECT_EQ(script.UnexpectedDialogs(), 0);
  EXPECT_EQ(m_host.host.blocksInUse(), 0u);
}

TEST_F(SetupDialogTest, AFailedApplyAfterOkReopensTheDialogOnTheStoredRecord) {
  HostModule* module = Module();
  // Only divider 2 meets this answer, so the defaults applied on insertion were unaffected and the
  // failure comes with the first Ok.
  m_recorder->Answer("PacerClock(0, 2)", ERROR_CLOCK_SOURCE_OUT_OF_RANGE);
  DialogScript script;
  std::string divider, resultLine;
  script
      .Then([&](HWND dialog) {
        Type(dialog, 1092, "2");
        Click(dialog, IDOK);
      })
      .Then([&](HWND dialog) {
        divider = Text(dialog, 1092);
        resultLine = Text(dialog, 1018);
        Click(dialog, IDCANCEL);
      });
  // Both steps run within this one call: Ok stores the record, the apply fails, and the dialog
  // opens again with divider 2 and the name for code -3. Cancel then drops the second working copy
  // but leaves the stored divider and code.
  m_host.Send(module, 103);
  EXPECT_EQ(script.StepsRun(), 2);
  EXPECT_EQ(divider, "2");
  EXPECT_EQ(resultLine, ResultNameEntry(3));
  EXPECT_EQ(RecordOf(module).m_lastResult, ERROR_CLOCK_SOURCE_OUT_OF_RANGE);
  EXPECT_EQ(m_recorder->Calls().back(), "CloseBoard(0)");
  EXPECT_EQ(m_host.host.blocksInUse(), 0u);
}
}  // namespace
}  // namespace bellmor::plugin::testing
