// Mouse messages: capture across a release outside the window, routing to the holder, double
// clicks by class style.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "recorder.h"
#include "winui/qt.h"

using winui_test::processEvents;
using winui_test::Received;
using winui_test::Recorder;

namespace {

// Fixture with a top window and two 20x20 children, button at x 0 and other at x 60. Events are
// sent to the Qt widgets behind the windows, and the tests then read what the recorder noted.
class Capture : public testing::Test {
 protected:
  void SetUp() override {
    top = recorder.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    button = recorder.create(WS_CHILD | WS_VISIBLE, top, 1);
    other = recorder.create(WS_CHILD | WS_VISIBLE, top, 2);
    MoveWindow(button, 0, 0, 20, 20, 1);
    MoveWindow(other, 60, 0, 20, 20, 1);
    processEvents();
    // Creating and moving the windows sends messages too. They are drained and dropped here so
    // that a test counts only what it causes itself.
    recorder.received.clear();
  }
  void TearDown() override { DestroyWindow(top); }

  std::vector<Received> messagesOf(HWND window, UINT message) const {
    std::vector<Received> found;
    for (const Received& r : recorder.received)
      if (r.window == window && r.message == message) found.push_back(r);
    return found;
  }

  Recorder recorder;
  HWND top = nullptr;
  HWND button = nullptr;
  HWND other = nullptr;
};

TEST_F(Capture, ReleaseOutsideReachesTheHolder) {
  // Acts as a push button would: takes the capture on the press and gives it back on the release.
  // That one ReleaseCapture accounts for the single WM_CAPTURECHANGED expected below.
  recorder.react = [](HWND window, UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
    if (message == WM_LBUTTONDOWN) SetCapture(window);
    if (message == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
    return 0;
  };
  QWidget* widget = winui::qt::clientWidget(button);
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(GetCapture(), button);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(150, 40));  // far outside the button
  auto ups = messagesOf(button, WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // The point arrives unclipped although the button is only 20 wide, still measured from the
  // button's own client origin.
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 150);
  EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 40);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(messagesOf(button, WM_CAPTURECHANGED).size(), 1u);
  EXPECT_TRUE(messagesOf(other, WM_LBUTTONUP).empty());
}

TEST_F(Capture, MessagesOverAnotherWindowGoToTheHolder) {
  SetCapture(button);
  QTest::mouseClick(winui::qt::clientWidget(other), Qt::LeftButton, {}, QPoint(2, 3));
  auto downs = messagesOf(button, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  // other starts at 60 and button at 0, so x 2 in other becomes 60 + 2 = 62 in button.
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 62);  // in the holder's client coordinates
  EXPECT_TRUE(messagesOf(other, WM_LBUTTONDOWN).empty());

  // A new holder takes the capture from the old one, which is told; destroying the holder ends it.
  EXPECT_EQ(SetCapture(other), button);
  EXPECT_EQ(messagesOf(button, WM_CAPTURECHANGED).size(), 1u);
  DestroyWindow(other);
  EXPECT_EQ(GetCapture(), nullptr);
  // The capture ended with its window, so nothing is left to release and the call has to report
  // failure.
  EXPECT_FALSE(ReleaseCapture());
}

TEST_F(Capture, DoubleClicksOnlyWithTheClassStyle) {
  QTest::mouseDClick(winui::qt::clientWidget(button), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(messagesOf(button, WM_LBUTTONDBLCLK).size(), 1u);
  QTest::mouseDClick(winui::qt::clientWidget(button), Qt::RightButton, {}, QPoint(4, 4));
  EXPECT_EQ(messagesOf(button, WM_RBUTTONDBLCLK).size(), 1u);

  // The zeroed style lacks CS_DBLCLKS, so windows of this class must not get WM_LBUTTONDBLCLK.
  WNDCLASS plain{};
  plain.lpfnWndProc = DefWindowProc;
  plain.hInstance = Recorder::instance();
  plain.lpszClassName = "PlainClicks";
  ASSERT_NE(RegisterClass(&plain), 0);
  HWND window = CreateWindowEx(0, "PlainClicks", "", WS_CHILD | WS_VISIBLE, 30, 30, 10, 10, top,
                               reinterpret_cast<HMENU>(3), Recorder::instance(), nullptr);
  // Subclass it to count what arrives.
  static std::vector<UINT>* seen = new std::vector<UINT>();
  seen->clear();
  // The unary plus turns the lambda into a plain function pointer, which the cast needs. This
  // works only without captures, hence the static seen.
  SetWindowLongPtr(window, GWLP_WNDPROC,
                   reinterpret_cast<intptr_t>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) {
                     seen->push_back(m);
                     return DefWindowProc(w, m, wp, lp);
                   }));
  // The double click arrives as a second button-down.
  QTest::mouseDClick(winui::qt::clientWidget(window), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(std::count(seen->begin(), seen->end(), UINT(WM_LBUTTONDOWN)), 1);
  EXPECT_EQ(std::count(seen->begin(), seen->end(), UINT(WM_LBUTTONDBLCLK)), 0);
  // The window goes first, because a class cannot be unregistered while one of its windows exists.
  DestroyWindow(window);
  UnregisterClass("PlainClicks", Recorder::instance());
}

}  // namespace
