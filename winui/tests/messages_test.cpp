// Window messages: order of creation and destruction, sent and posted messages, painting with and
// without erasing, extra window bytes, relations, geometry and the checks of bad handles.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <stdexcept>

#include "recorder.h"
#include "winui/qt.h"

using winui_test::processEvents;
using winui_test::Recorder;

namespace {

// Drives the calls through windows whose procedure belongs to a Recorder, which logs the messages
// in received and lets a test answer them through react, where handled says whether that answer
// stands. Most tests create windows, clear the log, act, and compare the logged messages with the
// exact expected list. Posted messages and system paints arrive only when processEvents runs, so
// where a test places that call is part of what it checks.
const DWORD kTopLevel = WS_OVERLAPPEDWINDOW;

TEST(Messages, CreationAndDestructionOrder) {
  Recorder recorder;
  HWND parent = recorder.create(kTopLevel);
  HWND child = recorder.create(WS_CHILD | WS_VISIBLE, parent, 7);
  ASSERT_TRUE(parent && child);
  ASSERT_EQ(recorder.received.front().message, UINT(WM_CREATE));
  // Drops the creation messages, so that the comparison below covers the destruction alone.
  recorder.received.clear();

  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& r : recorder.received) order.emplace_back(r.window, r.message);
  // The child hears WM_DESTROY after its parent but WM_NCDESTROY before it, which pins the two
  // passes of destroyWindowTree.
  std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
}

// A destroyed child window leaves the screen at once, also while its parent lives on; its own
// children's widgets go with it.
TEST(Messages, DestroyedChildLeavesTheScreen) {
  Recorder recorder;
  HWND parent = recorder.create(kTopLevel);
  HWND child = recorder.create(WS_CHILD | WS_VISIBLE, parent, 7);
  HWND grandChild = recorder.create(WS_CHILD | WS_VISIBLE, child, 8);
  ShowWindow(parent, SW_SHOW);
  // A QPointer turns null when its widget is deleted, so the test can see the deletion without
  // touching freed memory.
  QPointer<QWidget> childWidget = winui::qt::clientWidget(child);
  QPointer<QWidget> grandChildWidget = winui::qt::clientWidget(grandChild);
  ASSERT_TRUE(childWidget && grandChildWidget);
  ASSERT_TRUE(childWidget->isVisible());

  ASSERT_TRUE(DestroyWindow(child));
  // Gives a deletion postponed with deleteLater the chance to run before the pointers are checked.
  processEvents();
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_TRUE(childWidget.isNull());
  EXPECT_TRUE(grandChildWidget.isNull());
  DestroyWindow(parent);
}

// The window layer's entry points are C functions: an exception from a procedure written in C++
// ends the call that ran it with its failure result and a line on standard error, not the process.
TEST(Messages, AnExceptionInAProcedureFailsOnlyThatCall) {
  Recorder recorder;
  HWND window = recorder.create(kTopLevel);
  recorder.react = [](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (message == WM_USER) throw std::runtime_error("the procedure gave up");
    // Leaves the other messages to the default handling, so the window still works after the
    // throw.
    handled = false;
    return 0;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
  // Compares the whole line, so the name of the failing call and the exception's text are both
  // pinned.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "winui: SendMessage failed: the procedure gave up\n");
  EXPECT_TRUE(IsWindow(window));
  recorder.react = nullptr;
  DestroyWindow(window);
}

// A procedure answering -1 to WM_CREATE makes the creation fail. The window exists by then, so it
// is taken down the regular way and still hears both destruction messages.
TEST(Messages, CreateRefusedByTheProcedure) {
  Recorder recorder;
  recorder.react = [](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    // The -1 stands for WM_CREATE only; the two destruction messages fall through to the default.
    handled = message == WM_CREATE;
    return -1;
  };
  EXPECT_EQ(recorder.create(kTopLevel), nullptr);
  EXPECT_EQ(recorder.messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST(Messages, SentAtOncePostedInOrderLater) {
  Recorder recorder;
  HWND window = recorder.create(kTopLevel);
  recorder.received.clear();
  EXPECT_TRUE(PostMessage(window, WM_USER + 1, 11, 0));
  EXPECT_TRUE(PostMessage(window, WM_USER + 2, 22, 0));
  recorder.react = [](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
    handled = message == WM_USER + 3;
    return static_cast<LRESULT>(wParam * 2);
  };
  // The answer 21 * 2 = 42 comes back from the call itself, and the log shows that it overtook the
  // two messages posted earlier.
  EXPECT_EQ(SendMessage(window, WM_USER + 3, 21, 0), 42);
  EXPECT_EQ(recorder.messages(), (std::vector<UINT>{WM_USER + 3}));
  processEvents();
  EXPECT_EQ(recorder.messages(), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));

  // A message posted to a window that is destroyed before delivery is dropped.
  PostMessage(window, WM_USER + 4, 0, 0);
  DestroyWindow(window);
  // Cleared after the destruction, so that anything found below could only come from the posted
  // message.
  recorder.received.clear();
  processEvents();
  EXPECT_TRUE(recorder.received.empty());
}

// Paints with BeginPaint/EndPaint and records whether the background was left to erase.
struct PaintLog {
  std::vector<BOOL> eraseLeft;
};

// Checks when WM_ERASEBKGND accompanies a paint: on the first paint and after an invalidation that
// asks for it, but not after one that does not.
TEST(Messages, InvalidateWithAndWithoutErase) {
  Recorder recorder;
  PaintLog log;
  recorder.react = [&log](HWND window, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (message != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    EXPECT_NE(BeginPaint(window, &ps), nullptr);
    log.eraseLeft.push_back(ps.fErase);
    EndPaint(window, &ps);
    return 0;
  };
  HWND window = recorder.create(kTopLevel | WS_VISIBLE);
  processEvents();
  // The first paint of a shown window erases (the class brush does it: nothing left to erase).
  std::vector<UINT> first = recorder.messages();
  // Searches for the paint because creation and showing log messages ahead of it. The two
  // assertions keep the next lines from reading past the end.
  auto paint = std::find(first.begin(), first.end(), UINT(WM_PAINT));
  ASSERT_NE(paint, first.end());
  ASSERT_NE(paint + 1, first.end());
  // BeginPaint sends the erase message from inside WM_PAINT, so it is logged after the paint and
  // not before.
  EXPECT_EQ(*(paint + 1), UINT(WM_ERASEBKGND));
  EXPECT_EQ(log.eraseLeft.back(), 0);

  recorder.received.clear();
  EXPECT_TRUE(InvalidateRect(window, nullptr, 0));
  // UpdateWindow paints before it returns, so no processEvents is needed here.
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_EQ(recorder.messages(), (std::vector<UINT>{WM_PAINT}));

  recorder.received.clear();
  RECT part{0, 0, 10, 10};
  // Invalidating a part is enough to bring the erase message back when the last argument is 1.
  InvalidateRect(window, &part, 1);
  UpdateWindow(window);
  EXPECT_EQ(recorder.messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));

  // Outside WM_PAINT there is no paint context; UpdateWindow without an invalid area sends
  // nothing.
  PAINTSTRUCT ps;
  EXPECT_EQ(BeginPaint(window, &ps), nullptr);
  recorder.received.clear();
  UpdateWindow(window);
  EXPECT_TRUE(recorder.received.empty());
  DestroyWindow(window);
}

TEST(Messages, ExtraWindowBytesAndOwnValues) {
  Recorder recorder;  // 4 extra bytes
  HWND parent = recorder.create(kTopLevel);
  HWND child = recorder.create(WS_CHILD, parent, 23002);
  EXPECT_EQ(GetWindowWord(child, 0), 0);
  // Setting returns the value that was there before: 0 from the cleared bytes, and then 0xBEEF on
  // the next call.
  EXPECT_EQ(SetWindowWord(child, 2, 0xBEEF), 0);
  EXPECT_EQ(SetWindowWord(child, 2, 5), 0xBEEF);
  EXPECT_EQ(GetWindowWord(child, 2), 5);
  EXPECT_EQ(GetWindowWord(child, 3), 0);  // would run past the 4 bytes
  // A refused write returns 0 as well; that it changed nothing shows in the GetWindowLong check
  // below.
  EXPECT_EQ(SetWindowWord(child, 3, 9), 0);
  EXPECT_EQ(SetWindowWord(child, -1, 9), 0);
  // Words and longs share the same bytes. Bytes 0 and 1 are 0 and the WORD at 2 is 5, so on a
  // little-endian machine the LONG reads 5 << 16, or 327680.
  EXPECT_EQ(GetWindowLong(child, 0), 5 << 16);
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_ID), 23002);
  EXPECT_EQ(GetDlgCtrlID(child), 23002);
  // A top-level window has no control id, so the call gives 0.
  EXPECT_EQ(GetDlgCtrlID(parent), 0);
  SetWindowLongPtr(child, GWLP_USERDATA, 77);
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 77);
  DestroyWindow(parent);
}

TEST(Messages, RelationsAndClassNames) {
  Recorder recorder;
  HWND parent = recorder.create(kTopLevel);
  HWND a = recorder.create(WS_CHILD, parent, 1);
  // For a child the menu argument carries the control id, here 2. The class name is given in lower
  // case to show that built-in names ignore case.
  HWND b = CreateWindowEx(0, "edit", "", WS_CHILD | WS_BORDER, 0, 0, 40, 12, parent,
                          reinterpret_cast<HMENU>(2), Recorder::instance(), nullptr);
  HWND grandchild = recorder.create(WS_CHILD, a, 3);
  std::vector<HWND> seen;
  // The callback captures nothing, as it must convert to a plain function pointer, and so the list
  // travels through lParam.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return 1;
      },
      reinterpret_cast<LPARAM>(&seen));
  // The grandchild comes directly after its parent a and before b, so the walk goes down before it
  // goes on.
  EXPECT_EQ(seen, (std::vector<HWND>{a, grandchild, b}));
  EXPECT_EQ(GetParent(grandchild), a);
  EXPECT_EQ(GetParent(parent), nullptr);
  char name[101];
  // The length leaves out the NUL, and the name is the class's own spelling, not the one passed at
  // creation.
  EXPECT_EQ(GetClassName(b, name, sizeof name), 4);
  EXPECT_STREQ(name, "Edit");
  // A size of 4 leaves room for three characters of Recorder and the NUL.
  GetClassName(a, name, 4);  // truncated with its NUL
  EXPECT_STREQ(name, "Rec");
  DestroyWindow(parent);
}

TEST(Messages, GeometryAndTheDesktop) {
  Recorder recorder;
  HWND parent = recorder.create(kTopLevel | WS_VISIBLE);
  HWND child = recorder.create(WS_CHILD | WS_VISIBLE, parent, 1);
  processEvents();
  EXPECT_TRUE(MoveWindow(child, 5, 6, 30, 20, 0));
  RECT client, rect;
  GetClientRect(child, &client);
  // A client rectangle starts at 0, so its right and bottom equal the width and height just set.
  EXPECT_EQ(client.right, 30);
  EXPECT_EQ(client.bottom, 20);
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect.left, origin.x);
  EXPECT_EQ(rect.top, origin.y);
  // The point (5, 6) in the parent's client area is where the child was moved to, so both must map
  // to the same screen position.
  POINT parentOrigin{5, 6};
  ClientToScreen(parent, &parentOrigin);
  EXPECT_EQ(parentOrigin.x, origin.x);
  EXPECT_EQ(parentOrigin.y, origin.y);

  HWND desktop = GetDesktopWindow();
  GetWindowRect(desktop, &rect);
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  // The desktop answers geometry calls but is no ordinary window: it cannot be destroyed and has
  // no procedure to answer a message.
  EXPECT_FALSE(DestroyWindow(desktop));
  EXPECT_EQ(SendMessage(desktop, WM_USER, 0, 0), 0);
  DestroyWindow(parent);
}

TEST(Messages, BadHandlesGiveTheFailureResult) {
  Recorder recorder;
  HWND destroyed = recorder.create(kTopLevel);
  DestroyWindow(destroyed);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HMENU deletedMenu = CreateMenu();
  DestroyMenu(deletedMenu);
  // Covers four kinds of bad handle: one whose window is gone, one that was never issued, one that
  // belongs to a brush, and null.
  for (HWND bad : {destroyed, reinterpret_cast<HWND>(0x1234), reinterpret_cast<HWND>(brush),
                   static_cast<HWND>(nullptr)}) {
    // Adds the handle's value to a failure message, which shows the loop round that failed.
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(bad));
    RECT rect{};
    POINT point{};
    PAINTSTRUCT ps;
    char text[8] = "x";
    EXPECT_EQ(SendMessage(bad, WM_USER, 1, 2), 0);
    EXPECT_FALSE(PostMessage(bad, WM_USER, 1, 2));
    EXPECT_FALSE(DestroyWindow(bad));
    EXPECT_FALSE(GetWindowRect(bad, &rect));
    EXPECT_FALSE(ClientToScreen(bad, &point));
    EXPECT_FALSE(MoveWindow(bad, 0, 0, 1, 1, 1));
    EXPECT_EQ(SetWindowWord(bad, 0, 1), 0);
    EXPECT_FALSE(InvalidateRect(bad, nullptr, 1));
    EXPECT_EQ(BeginPaint(bad, &ps), nullptr);
    EXPECT_EQ(GetWindowText(bad, text, sizeof text), 0);
    EXPECT_EQ(SetCapture(bad), nullptr);
    EXPECT_EQ(GetDlgItem(bad, 1), nullptr);
    EXPECT_FALSE(EndDialog(bad, 1));
    EXPECT_FALSE(SetMenu(bad, nullptr));
    EXPECT_FALSE(EnumChildWindows(
        bad, [](HWND, LPARAM) -> BOOL { return 1; }, 0));
    // The null handle fails here too, since a child window needs a parent.
    EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, bad, nullptr,
                             Recorder::instance(), nullptr),
              nullptr);
  }
  // A live handle of the wrong kind must be refused just as a dead one is.
  HDC badDc = reinterpret_cast<HDC>(brush);
  EXPECT_EQ(SelectObject(badDc, brush), nullptr);
  EXPECT_EQ(GetMapMode(badDc), 0);
  EXPECT_FALSE(DeleteDC(badDc));
  EXPECT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(0x99), sizeof(BITMAP), &badDc), 0);
  BITMAP bitmap;
  EXPECT_EQ(GetObject(brush, sizeof bitmap, &bitmap), 0);  // a brush has no description
  EXPECT_EQ(GetMenuItemCount(deletedMenu), -1);
  EXPECT_FALSE(InsertMenu(deletedMenu, 0, MF_BYPOSITION, 1, "x"));
  EXPECT_EQ(GetSubMenu(deletedMenu, 0), nullptr);
  HMENU bar = CreateMenu();
  // A popup that no longer exists is refused, and the count of 0 below shows that no half-made
  // item stayed in the bar.
  EXPECT_FALSE(InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(deletedMenu),
                          "&Gone"));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  DestroyMenu(bar);
  EXPECT_TRUE(DeleteObject(brush));
  // The first deletion ended the handle, so the second finds nothing and fails.
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                           Recorder::instance(), nullptr),
            nullptr);
}

TEST(Messages, WindowClassRegistration) {
  Recorder recorder;
  WNDCLASS again{};
  again.lpfnWndProc = DefWindowProc;
  again.hInstance = Recorder::instance();
  again.lpszClassName = "RECORDER";  // names compare without regard to case
  EXPECT_EQ(RegisterClass(&again), 0);
  again.lpszClassName = "Button";  // built-in names are taken
  EXPECT_EQ(RegisterClass(&again), 0);
  HWND window = recorder.create(kTopLevel);
  // Refused while the count of live windows is above 0, so the class is still there for
  // GetClassInfo below.
  EXPECT_FALSE(UnregisterClass("Recorder", Recorder::instance()));  // a window still uses it
  DestroyWindow(window);
  WNDCLASS info{};
  // Found in yet another case. The values are those of the first registration, not the zeros in
  // again, so the refused attempts changed nothing.
  EXPECT_TRUE(GetClassInfo(Recorder::instance(), "recorder", &info));
  EXPECT_EQ(info.style, UINT(CS_DBLCLKS));
  EXPECT_EQ(info.cbWndExtra, 4);
}

}  // namespace
