// Menus: a menu resource, insertion of a popup by position into a window's menu bar, reading
// items back, the menu bar that Qt shows and the command that an item sends.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "recorder.h"
#include "winui/qt.h"

using winui_test::processEvents;
using winui_test::Recorder;

namespace {

// Checks menus from both sides: the calls that build and query them, and the Qt menu bar that
// displays them. A popup loaded from a resource is inserted into a five-title bar made by
// hostMenu(), then looked up by position and by command number. The second test attaches such a
// bar to a window, triggers the Qt action of the inserted item and expects the window procedure to
// receive exactly one WM_COMMAND among the messages it looks at.
const WINUI_MENUITEM kPlugMenu[] = {
    {MF_POPUP | MF_END, 0, "&BELLMOR"},
    {MF_END, 2950, "&BELLMOR Setup"},
};
// A template is a flat list: an MF_POPUP entry is followed by its own items, and MF_END marks the
// last entry of a level. kPlugMenu closes both its levels; here neither level is closed, so the
// load must fail.
const WINUI_MENUITEM kBroken[] = {{MF_POPUP, 0, "&Open popup"}, {0, 1, "no end"}};

const WINUI_RESOURCE kResources[] = {WINUI_MENU_RESOURCE("UX1_MENU", kPlugMenu),
                                     WINUI_MENU_RESOURCE("BROKEN", kBroken)};
WINUI_RESOURCES(kResources)

HINSTANCE instance() {
  return WinuiInstanceFromAddress(kResources);
}

std::string itemText(HMENU menu, UINT position) {
  char text[64] = "";
  GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

// Gives a bar of five popups with one item each. The popup handles are not kept, so they are
// reached through GetSubMenu; the caller destroys the bar.
HMENU hostMenu() {
  HMENU bar = CreateMenu();
  for (const char* title : {"&File", "&Edit", "&Modules", "&Experiment", "&Help"}) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 100, "Item");
    // With MF_POPUP the number argument carries the popup's handle instead of a command.
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  }
  return bar;
}

TEST(Menu, ResourceMenuInsertedByPosition) {
  HMENU loaded = LoadMenu(instance(), "UX1_MENU");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(GetMenuItemCount(loaded), 1);
  // The loaded menu is only a wrapper with one entry; the popup inside it is what goes into the
  // bar.
  HMENU popup = GetSubMenu(loaded, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 1);
  EXPECT_EQ(GetMenuItemID(popup, 0), 2950u);
  EXPECT_EQ(itemText(popup, 0), "&BELLMOR Setup");

  HMENU bar = hostMenu();
  // The new entry goes in front of the one now at position 3, so "&Experiment" moves to 4 and
  // "&Help" to 5.
  ASSERT_TRUE(
      InsertMenu(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&BELLMOR"));
  ASSERT_EQ(GetMenuItemCount(bar), 6);
  std::vector<std::string> titles;
  for (UINT i = 0; i < 6; ++i) titles.push_back(itemText(bar, i));
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Modules", "&BELLMOR",
                                              "&Experiment", "&Help"}));
  EXPECT_EQ(GetSubMenu(bar, 3), popup);
  EXPECT_EQ(GetMenuItemID(bar, 3), UINT(-1));  // a popup has no command
  // The mask drops the other state bits, which do not matter here.
  EXPECT_EQ(GetMenuState(bar, 3, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
  // By command, the search goes into the popups.
  char text[32];
  // The length counts the ampersand: "&BELLMOR Setup" has 14 characters.
  EXPECT_EQ(GetMenuString(bar, 2950, text, sizeof text, MF_BYCOMMAND), 14);
  // A position past the end appends.
  EXPECT_TRUE(InsertMenu(bar, 99, MF_BYPOSITION, 7, "Last"));
  // The bar had six entries, so the appended one is at position 6, and position 7 below is past
  // the end.
  EXPECT_EQ(itemText(bar, 6), "Last");
  EXPECT_EQ(GetMenuItemID(bar, 6), 7u);
  EXPECT_EQ(GetMenuItemID(bar, 7), UINT(-1));
  EXPECT_EQ(GetSubMenu(bar, -1), nullptr);
  EXPECT_EQ(LoadMenu(instance(), "BROKEN"), nullptr);
  EXPECT_EQ(LoadMenu(instance(), "MISSING"), nullptr);
  DestroyMenu(bar);
}

TEST(Menu, MenuBarShownByQtSendsCommands) {
  Recorder recorder;
  HMENU bar = hostMenu();
  HWND window = recorder.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(SetMenu(window, bar));
  EXPECT_EQ(GetMenu(window), bar);
  HMENU popup = GetSubMenu(LoadMenu(instance(), "UX1_MENU"), 0);
  // Inserted after SetMenu, so the Qt bar must follow changes made to a menu already attached.
  InsertMenu(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&BELLMOR");

  auto* frame = qobject_cast<QMainWindow*>(winui::qt::frameWidget(window));
  ASSERT_NE(frame, nullptr);
  QList<QAction*> titles = frame->menuBar()->actions();
  ASSERT_EQ(titles.size(), 6);
  EXPECT_EQ(titles[3]->text(), "&BELLMOR");
  EXPECT_EQ(titles[4]->text(), "&Experiment");
  QAction* setup = titles[3]->menu()->actions().value(0);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->text(), "&BELLMOR Setup");

  // Drops the messages of creation and showing, so that what remains was caused by the trigger.
  recorder.received.clear();
  setup->trigger();
  processEvents();
  // This list replaces the default one, so a focus message would be reported here; painting and
  // geometry are left out because processEvents may cause them.
  auto commands = recorder.messages({WM_PAINT, WM_ERASEBKGND, WM_MOVE, WM_SIZE, WM_MOUSEMOVE});
  ASSERT_EQ(commands, (std::vector<UINT>{WM_COMMAND}));
  auto command = std::find_if(recorder.received.begin(), recorder.received.end(),
                              [](const auto& r) { return r.message == WM_COMMAND; });
  // The low word is the item's number and the high word 0 marks a menu as the source; lParam is 0
  // because no control sent it.
  EXPECT_EQ(command->wParam, MAKEWPARAM(2950, 0));
  EXPECT_EQ(command->lParam, 0);
  DestroyWindow(window);
  DestroyMenu(bar);
}

}  // namespace
