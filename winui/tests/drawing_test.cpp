// Drawing: bitmap resources, memory contexts and block copies into a painted window, mapping
// modes, fonts from a LOGFONT and their weight, stock objects.
#include <gtest/gtest.h>

#include <QWidget>

#include "recorder.h"
#include "winui/qt.h"

using winui_test::processEvents;
using winui_test::Recorder;

namespace {

// Checks the drawing side of the layer with tiny resources built from constant tables: bitmaps, an
// icon and a string are loaded by name or number through the handle that instance() derives from
// the table's address. The loaded handles are then read back through GetObject, turned into Qt
// images or fonts, or copied into a painted window whose pixels are compared. The copy test does
// its drawing inside the Recorder's react hook, because a paint context exists only during
// WM_PAINT. The tests share no variables beyond these tables.
const char* const kRows[] = {"9999", "9cc9", "9cc9", "999f", "aaaa", "aaaa"};
// Width and height must match the rows: six strings of four characters, one character for each
// pixel, top row first.
const WINUI_BITMAPTEMPLATE kBitmap = {4, 6, nullptr, kRows};
const char* const kBrokenRows[] = {"99", "9"};  // a row too short
// The template claims a width of 2 but its second row holds one character, so loading it must give
// null.
const WINUI_BITMAPTEMPLATE kBroken = {2, 2, nullptr, kBrokenRows};

const WINUI_RESOURCE kResources[] = {
    WINUI_BITMAP_RESOURCE("SMALL_BMP", kBitmap),
    WINUI_BITMAP_RESOURCE("BROKEN_BMP", kBroken),
    WINUI_ICON_RESOURCE("SMALL_ICO", kBitmap),
    WINUI_STRING_RESOURCE(2950, "BELLMOR"),
};
WINUI_RESOURCES(kResources)

HINSTANCE instance() {
  // The handle comes from the address of the same table that WINUI_RESOURCES is given, which ties
  // the lookups below to these entries.
  return WinuiInstanceFromAddress(kResources);
}

TEST(Drawing, BitmapResourcesAndTheirSize) {
  // The table says "SMALL_BMP"; the lower-case name shows that the lookup ignores case.
  HBITMAP bitmap = LoadBitmap(instance(), "small_bmp");
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 6);
  QImage image = winui::qt::bitmapImage(bitmap);
  // Four probes cover the four characters used in kRows: 9 at (0, 0) is red, c at (1, 1) blue, f
  // at (3, 3) white and a at (0, 5) green.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(0, 5), QColor(0, 255, 0));
  EXPECT_EQ(LoadBitmap(instance(), "BROKEN_BMP"), nullptr);
  EXPECT_EQ(LoadBitmap(instance(), "NONE"), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "SMALL_BMP"), nullptr);
  HICON icon = LoadIcon(instance(), "SMALL_ICO");
  EXPECT_NE(icon, nullptr);
  // A second load gives the same handle, so the icon is shared between its users, and nothing here
  // deletes it.
  EXPECT_EQ(LoadIcon(instance(), "SMALL_ICO"), icon);
  EXPECT_EQ(winui::qt::iconImage(icon).size(), QSize(4, 6));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(Drawing, StringsTruncateToTheBuffer) {
  char shortBuffer[4] = "old";
  // Four bytes hold three letters and the NUL; the result counts the letters without the NUL.
  EXPECT_EQ(LoadString(instance(), 2950, shortBuffer, sizeof shortBuffer), 3);
  EXPECT_STREQ(shortBuffer, "BEL");
  char buffer[13] = "";
  EXPECT_EQ(LoadString(instance(), 2950, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "BELLMOR");
  char untouched[8] = "keep";
  // No string has the number 1: the result is 0 and the buffer keeps its old text.
  EXPECT_EQ(LoadString(instance(), 1, untouched, sizeof untouched), 0);
  EXPECT_STREQ(untouched, "keep");
}

TEST(Drawing, BlockCopyFromAMemoryContextIntoAPaintedWindow) {
  Recorder recorder;
  HBITMAP bitmap = LoadBitmap(instance(), "SMALL_BMP");
  int modeSeen = 0;
  POINT sizeSeen{};
  // Other messages leave handled false and go on to DefWindowProc. The captured locals outlive the
  // window, which is destroyed before the test returns.
  recorder.react = [&](HWND window, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    if (message != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HDC memory = CreateCompatibleDC(dc);
    // The old bitmap is kept because it has to be selected again before the new one can be
    // deleted.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    EXPECT_NE(previous, nullptr);
    modeSeen = GetMapMode(dc);
    SetMapMode(memory, modeSeen);
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    POINT size{info.bmWidth, info.bmHeight};
    // Turns the bitmap's pixels into the logical units BitBlt expects; in MM_TEXT 4 by 6 stays 4
    // by 6.
    DPtoLP(dc, &size, 1);
    sizeSeen = size;
    EXPECT_TRUE(BitBlt(dc, 0, 0, size.x, size.y, memory, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteObject(bitmap));  // still selected
    SelectObject(memory, previous);
    DeleteDC(memory);
    EndPaint(window, &ps);
    return 0;
  };
  HWND window = recorder.create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  processEvents();
  // Both variables start at zero, so these checks also fail if WM_PAINT never arrived.
  EXPECT_EQ(modeSeen, MM_TEXT);
  EXPECT_EQ(sizeSeen.x, 4);
  EXPECT_EQ(sizeSeen.y, 6);
  QImage shot = winui::qt::clientWidget(window)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(0, 0, 255));
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(255, 255, 255));  // erased with the class brush
  DestroyWindow(window);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(Drawing, MappingModesConvertDeviceToLogical) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    int mode;
    POINT logical;  // of the device point (96, 48)
  };
  // At 96 pixels to the inch, 96 is one inch: 254 tenths of a millimetre, 1000 thousandths of an
  // inch or 1440 twips. 48 is half of that, negative because the y axis points up in these modes,
  // unlike MM_TEXT.
  for (Case c : {Case{MM_TEXT, {96, 48}}, Case{MM_LOMETRIC, {254, -127}},
                 Case{MM_HIENGLISH, {1000, -500}}, Case{MM_TWIPS, {1440, -720}}}) {
    SCOPED_TRACE(c.mode);
    SetMapMode(dc, c.mode);
    POINT point{96, 48};
    ASSERT_TRUE(DPtoLP(dc, &point, 1));
    EXPECT_EQ(point.x, c.logical.x);
    EXPECT_EQ(point.y, c.logical.y);
    LPtoDP(dc, &point, 1);
    EXPECT_EQ(point.x, 96);
    EXPECT_EQ(point.y, 48);
  }
  // An unknown mode gives 0 and leaves the mode set by the last round of the loop.
  EXPECT_EQ(SetMapMode(dc, 99), 0);
  EXPECT_EQ(GetMapMode(dc), MM_TWIPS);
  DeleteDC(dc);
}

TEST(Drawing, FontWeightFromTheLogFont) {
  for (LONG weight : {LONG(FW_NORMAL), LONG(FW_BOLD), LONG(100), LONG(900)}) {
    SCOPED_TRACE(weight);
    LOGFONT logFont{};
    // A negative height asks for the character height in pixels, so -11 becomes a pixel size of
    // 11.
    logFont.lfHeight = -11;
    logFont.lfWeight = weight;
    std::snprintf(logFont.lfFaceName, LF_FACESIZE, "%s", "MS Sans Serif");
    HFONT font = CreateFontIndirect(&logFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(winui::qt::font(font).weight(), static_cast<QFont::Weight>(weight));
    EXPECT_EQ(winui::qt::font(font).pixelSize(), 11);
    LOGFONT back{};
    EXPECT_EQ(GetObject(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfWeight, weight);
    EXPECT_STREQ(back.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(GetObject(font, sizeof back - 1, &back), 0);  // too small a buffer
    EXPECT_TRUE(DeleteObject(font));
  }
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

TEST(Drawing, StockObjectsStay) {
  HGDIOBJ gray = GetStockObject(DKGRAY_BRUSH);
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(GetStockObject(DKGRAY_BRUSH), gray);
  // Deleting a stock object reports success but has no effect, so callers need not tell stock
  // brushes from their own.
  EXPECT_TRUE(DeleteObject(gray));
  EXPECT_EQ(GetStockObject(DKGRAY_BRUSH), gray);  // still the same live brush
  EXPECT_EQ(GetStockObject(42), nullptr);
  // Without an instance only the predefined cursors are found, not a name.
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, "custom"), nullptr);
}

}  // namespace
