// Modal dialogs from a template: dialog units, the dialog font, radio groups, text limits, edit
// notifications, default keys and the result of EndDialog. Writes a screenshot of the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>

#include "winui/qt.h"
#include "winui/winui.h"

namespace {

// The radio buttons of a group need consecutive numbers, because CheckRadioButton takes a first
// and a last number and covers the range between them.
enum { kName = 100, kA1 = 200, kA2, kA3, kB1 = 300, kB2, kResult = 400, kCustom = 500 };

// Positions and sizes are in dialog units. The order matters: a group runs from one WS_GROUP item
// to the next, so the A buttons end at "B one" and the B buttons end at "Check". Moving an item or
// dropping its WS_GROUP changes which radio buttons clear each other.
const WINUI_DLGITEM kItems[] = {
    {"STATIC", "Name:", 99, SS_LEFT, 0, 8, 10, 40, 8},
    {"EDIT", "", kName, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 50, 8, 80, 12},
    {"BUTTON", "Group A", 98, BS_GROUPBOX, 0, 5, 28, 70, 50},
    {"BUTTON", "A one", kA1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 10, 38, 60, 10},
    {"BUTTON", "A two", kA2, BS_AUTORADIOBUTTON, 0, 10, 50, 60, 10},
    {"BUTTON", "A three", kA3, BS_AUTORADIOBUTTON, 0, 10, 62, 60, 10},
    {"BUTTON", "B one", kB1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 85, 38, 60, 10},
    {"BUTTON", "B two", kB2, BS_AUTORADIOBUTTON, 0, 85, 50, 60, 10},
    {"BUTTON", "Check", 97, BS_AUTOCHECKBOX | WS_GROUP, 0, 85, 62, 60, 10},
    {"STATIC", "", 96, SS_ETCHEDFRAME, 0, 5, 82, 150, 16},
    {"STATIC", "result", kResult, SS_CENTER | SS_SUNKEN, 0, 10, 85, 140, 10},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 165, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 165, 26, 50, 14},
    {"BUTTON", "Disabled", 95, BS_PUSHBUTTON | WS_DISABLED, 0, 165, 44, 50, 14},
};

// DS_SETFONT puts the named font into use, and that font also sets the size of a dialog unit. 222
// by 105 is the client area in those units. The item count is computed from kItems, so a new
// control needs no change here.
const WINUI_DLGTEMPLATE kDialog = {DS_SETFONT | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
                                   0,
                                   9,
                                   27,
                                   222,
                                   105,
                                   "Template dialog",
                                   "MS Sans Serif",
                                   8,
                                   0,
                                   kItems,
                                   sizeof kItems / sizeof kItems[0]};

// The name is registered in capitals while runDialog asks for "testdialog", so every run also
// depends on the lookup ignoring case.
const WINUI_RESOURCE kResources[] = {WINUI_DIALOG_RESOURCE("TESTDIALOG", kDialog)};
WINUI_RESOURCES(kResources)

HINSTANCE instance() {
  return WinuiInstanceFromAddress(kResources);
}

// Runs a modal dialog whose procedure hands every message to the test's function, which ends it.
struct DialogRun {
  // May be left empty; dialogProc then answers 0 to each message, which leaves it to the default
  // handling.
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handle;
  std::vector<std::pair<int, int>> commands;  // (control, notification) of WM_COMMAND
};

// A dialog procedure is a plain function without a context pointer, so the current run is reached
// through this global. It must be set whenever dialogProc can be called.
DialogRun* running = nullptr;

// Notes a command before passing it on, so commands holds even those on which the handler ends the
// dialog.
INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) running->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
  return running->handle ? running->handle(dialog, message, wParam, lParam) : 0;
}

// Sets running before the call, since WM_INITDIALOG already arrives inside DialogBoxParam, which
// returns only after the dialog has ended. Afterwards running is null, not the previous run, so a
// caller that is itself inside a dialog must save and restore it.
INT_PTR runDialog(DialogRun& run, HWND owner = nullptr, LPARAM param = 0) {
  running = &run;
  INT_PTR result = DialogBoxParam(instance(), "testdialog", owner, dialogProc, param);
  running = nullptr;
  return result;
}

// Runs body once the dialog is shown, then ends it with result 7.
INT_PTR runShown(DialogRun& run, std::function<void(HWND)> body) {
  run.handle = [body](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // Posted rather than sent, so body runs from the message loop after the initialization has
    // finished.
    if (message == WM_INITDIALOG) PostMessage(dialog, WM_USER + 9, 0, 0);
    if (message == WM_USER + 9) {
      body(dialog);
      // A failed ASSERT inside body returns from body only, so this line is still reached and the
      // modal loop does not hang.
      EndDialog(dialog, 7);
      return 1;
    }
    return 0;
  };
  return runDialog(run);
}

TEST(Dialog, InitDialogGetsTheParameterAndEndDialogTheResult) {
  DialogRun run;
  LPARAM seen = 0;
  run.handle = [&seen](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message != WM_INITDIALOG) return 0;
    seen = lParam;
    char caption[40];
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Template dialog");
    // The controls exist before WM_INITDIALOG, so a procedure can fill them in there.
    EXPECT_NE(GetDlgItem(dialog, kName), nullptr);
    EndDialog(dialog, 1234);
    return 0;
  };
  EXPECT_EQ(runDialog(run, nullptr, 55), 1234);
  EXPECT_EQ(seen, 55);
}

TEST(Dialog, MissingTemplateOrBadOwnerFails) {
  // This procedure never ends a dialog, so each call has to fail with -1 before a modal loop
  // starts. The cases are an unknown name, no instance and an owner that is not a window.
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
  EXPECT_EQ(DialogBoxParam(instance(), "NOSUCHDIALOG", nullptr, proc, 0), -1);
  EXPECT_EQ(DialogBoxParam(nullptr, "TESTDIALOG", nullptr, proc, 0), -1);
  EXPECT_EQ(DialogBoxParam(instance(), "TESTDIALOG", reinterpret_cast<HWND>(0x77), proc, 0), -1);
}

TEST(Dialog, DialogUnitsFollowTheDialogFont) {
  DialogRun run;
  runShown(run, [](HWND dialog) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONT logFont{};
    ASSERT_EQ(GetObject(font, sizeof logFont, &logFont), int(sizeof logFont));
    EXPECT_STREQ(logFont.lfFaceName, "MS Sans Serif");
    // 8 * 96 / 72 is 10.67, rounded to 11. The minus sign marks a character height instead of a
    // cell height.
    EXPECT_EQ(logFont.lfHeight, -11);  // 8 points at 96 pixels per inch
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);

    QFontMetrics metrics(winui::qt::font(font));
    // The average width of the 52 letters, rounded to the nearest pixel. A total of 340 gives 340
    // / 26 = 13, then (13 + 1) / 2 = 7, where a plain 340 / 52 would cut 6.5 down to 6.
    int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    int baseY = metrics.height();
    // Four horizontal units make one baseX and eight vertical units one baseY. The hundredfold
    // values would expose a mapping that rounds each unit before multiplying.
    RECT units{4, 8, 400, 800};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.left, baseX);
    EXPECT_EQ(units.top, baseY);
    EXPECT_EQ(units.right, baseX * 100);
    EXPECT_EQ(units.bottom, baseY * 100);

    // The edit at 50,8 size 80x12 in dialog units.
    RECT expected{50, 8, 80, 12};
    // The last two fields hold a width and a height here. That works because the mapping scales
    // each field on its own.
    MapDialogRect(dialog, &expected);
    RECT edit, client;
    GetWindowRect(GetDlgItem(dialog, kName), &edit);
    // GetWindowRect answers in screen coordinates while the template counts from the client area,
    // so the client origin is subtracted.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(edit.left - origin.x, expected.left);
    EXPECT_EQ(edit.top - origin.y, expected.top);
    EXPECT_EQ(edit.right - edit.left, expected.right);
    EXPECT_EQ(edit.bottom - edit.top, expected.bottom);
    GetClientRect(dialog, &client);
    RECT size{0, 0, 222, 105};
    MapDialogRect(dialog, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    // Every control got the dialog font.
    EXPECT_EQ(SendDlgItemMessage(dialog, kA1, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));

    // Saving does not create missing directories, so the output directory is made first.
    QDir().mkpath(WINUI_TEST_OUTPUT_DIR);
    QImage shot = winui::qt::frameWidget(dialog)->grab().toImage();
    EXPECT_TRUE(shot.save(WINUI_TEST_OUTPUT_DIR "/winui_template_dialog.png"));
  });
  // Without a dialog there is no font to derive the units from, so the mapping must fail.
  RECT none{0, 0, 4, 8};
  EXPECT_FALSE(MapDialogRect(nullptr, &none));
}

TEST(Dialog, RadioGroupsFollowWsGroup) {
  DialogRun run;
  runShown(run, [](HWND dialog) {
    // Group B is set first, so that setting group A afterwards would show up if it disturbed B.
    // Neither call counts as a click, and the list checked at the end starts with kA3.
    CheckRadioButton(dialog, kB1, kB2, kB2);
    CheckRadioButton(dialog, kA1, kA3, kA1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kA1), UINT(BST_CHECKED));
    SendDlgItemMessage(dialog, kA3, BM_CLICK, 0, 0);  // as the user clicks it
    EXPECT_EQ(IsDlgButtonChecked(dialog, kA1), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kA2), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kA3), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kB2), UINT(BST_CHECKED));  // the other group stays
    QTest::mouseClick(winui::qt::clientWidget(GetDlgItem(dialog, kB1)), Qt::LeftButton);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kB1), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kB2), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kA3), UINT(BST_CHECKED));
    // Clicking a checked automatic radio button keeps it checked.
    SendDlgItemMessage(dialog, kB1, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kB1), UINT(BST_CHECKED));
    // The automatic check box toggles.
    SendDlgItemMessage(dialog, 97, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 97), UINT(BST_CHECKED));
    SendDlgItemMessage(dialog, 97, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 97), UINT(BST_UNCHECKED));
  });
  // Each click told the dialog: BN_CLICKED with the control number.
  std::vector<std::pair<int, int>> clicks;
  for (auto& c : run.commands)
    if (c.second == BN_CLICKED) clicks.push_back(c);
  // The second kB1 is the click on the button that was already checked: its state stays, yet the
  // dialog is still told.
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{kA3, BN_CLICKED},
                                                      {kB1, BN_CLICKED},
                                                      {kB1, BN_CLICKED},
                                                      {97, BN_CLICKED},
                                                      {97, BN_CLICKED}}));
}

TEST(Dialog, TextLimitStopsTheUserNotTheProgram) {
  DialogRun run;
  runShown(run, [](HWND dialog) {
    HWND edit = GetDlgItem(dialog, kName);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 5);
    QTest::keyClicks(winui::qt::clientWidget(edit), "abcdefgh");
    char text[32];
    GetDlgItemText(dialog, kName, text, sizeof text);
    EXPECT_STREQ(text, "abcde");
    SetDlgItemText(dialog, kName, "0123456789");
    GetDlgItemText(dialog, kName, text, sizeof text);
    EXPECT_STREQ(text, "0123456789");
    // Reading into a short buffer truncates with the NUL.
    EXPECT_EQ(GetDlgItemText(dialog, kName, text, 4), 3u);
    EXPECT_STREQ(text, "012");
    // The user can still shorten a text longer than the limit.
    QTest::keyClick(winui::qt::clientWidget(edit), Qt::Key_Backspace);
    GetDlgItemText(dialog, kName, text, sizeof text);
    EXPECT_STREQ(text, "012345678");
    // Limits and short buffers count the bytes of the UTF-8 text and never split a character.
    SetDlgItemText(dialog, kName, "");
    // Each of the three letters takes two bytes. Two make 4 and fit the limit of 5, the third
    // would make 6 and is refused whole.
    for (QChar typed : QString::fromUtf8("\u00e4\u00f6\u00fc"))
      QTest::sendKeyEvent(QTest::Click, winui::qt::clientWidget(edit), Qt::Key_unknown,
                          QString(typed), Qt::NoModifier);
    GetDlgItemText(dialog, kName, text, sizeof text);
    EXPECT_STREQ(text, "\u00e4\u00f6");
    // Four bytes leave three for text. The second letter would need a fourth, so only the first is
    // copied and the result is 2.
    EXPECT_EQ(GetDlgItemText(dialog, kName, text, 4), 2u);
    EXPECT_STREQ(text, "\u00e4");
  });
  int changes = 0;
  for (auto& c : run.commands)
    if (c.first == kName && c.second == EN_CHANGE) ++changes;
  // Refused keys send no EN_CHANGE: of the eight letters five count, and of the three umlauts two.
  EXPECT_EQ(changes, 5 + 1 + 1 + 1 + 2);  // typed, set, backspace, emptied, typed
}

TEST(Dialog, EditFocusIsNotified) {
  DialogRun run;
  runShown(run, [](HWND dialog) {
    // Moves the focus away from the edit first, so that the later SetFocus is a real change and
    // must notify.
    SetFocus(GetDlgItem(dialog, kA1));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    SetFocus(GetDlgItem(dialog, kName));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
  });
  EXPECT_NE(std::find(run.commands.begin(), run.commands.end(),
                      std::make_pair(int(kName), int(EN_SETFOCUS))),
            run.commands.end());
}

TEST(Dialog, EnterAndEscapeSendTheDefaultCommands) {
  for (auto [key, command] :
       {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
    DialogRun run;
    // A structured binding cannot be captured by a lambda before C++20, so the key is copied into
    // an ordinary variable.
    Qt::Key pressed = key;
    run.handle = [pressed](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) PostMessage(dialog, WM_USER + 9, 0, 0);
      if (message == WM_USER + 9) QTest::keyClick(winui::qt::frameWidget(dialog), pressed);
      // The notification is checked because the edit sends WM_COMMAND as well, for instance on
      // focus, and that must not end the dialog.
      if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wParam));
        return 1;
      }
      return 0;
    };
    EXPECT_EQ(runDialog(run), command);
  }
}

TEST(Dialog, NestedDialogFromAClosingOne) {
  // A dialog procedure that ends its dialog and opens another one at once, as a failed apply
  // reopens a set-up dialog: both run to their end and the windows go away.
  static int depth = 0;
  DialogRun run;
  run.handle = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostMessage(dialog, WM_USER + 9, 0, 0);
    if (message != WM_USER + 9) return 0;
    // EndDialog does not leave the procedure, so the code after it still runs. The outer dialog
    // ends with 10 + 0; depth is then 1, so the inner one ends with 11 and opens no third.
    EndDialog(dialog, 10 + depth);
    if (depth++ == 0) {
      DialogRun inner;
      inner.handle = running->handle;
      DialogRun* outer = running;
      EXPECT_EQ(runDialog(inner), 11);
      // runDialog left running null, but the outer dialog still gets messages while it closes, and
      // dialogProc would dereference the null pointer.
      running = outer;
    }
    return 1;
  };
  EXPECT_EQ(runDialog(run), 10);
}

}  // namespace
