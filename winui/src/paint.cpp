// Painting and drawing: invalidation, paint and memory device contexts, mapping modes, block
// copies, bitmaps, fonts and brushes.
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "boundary.h"
#include "objects.h"

namespace winui {
namespace {

// The colour is read from the low byte up: 0x0080FF gives red 255, green 128, blue 0. The top byte
// is ignored.
QColor colorOf(COLORREF color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

COLORREF colorRef(const QColor& color) {
  return RGB(color.red(), color.green(), color.blue());
}

// Logical units per inch of the fixed mapping modes (0 for pixels); the screen has 96 pixels per
// inch.
int unitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC:
      return 254;
    case MM_HIMETRIC:
      return 2540;
    case MM_LOENGLISH:
      return 100;
    case MM_HIENGLISH:
      return 1000;
    case MM_TWIPS:
      return 1440;
    default:
      return 0;
  }
}

// The product is formed in double, so a large coordinate does not overflow an integer on the way.
// Results go to the nearest unit, halves away from zero: scale(100, 96, 254) is 37.8 and gives 38.
LONG scale(LONG value, int numerator, int denominator) {
  return static_cast<LONG>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Y counts upwards in the fixed modes and downwards on the device, hence the minus sign: in
// MM_LOENGLISH the point (100, -50) becomes (96, 48).
POINT toDevice(const Dc& context, POINT point) {
  int units = unitsPerInch(context.mapMode);
  // Zero units mean pixels. Returning here also keeps the zero out of the divisions below.
  if (!units) return point;
  return POINT{scale(point.x, 96, units), -scale(point.y, 96, units)};
}

// Converts both corners instead of the size, so rectangles that share a logical edge share it on
// the device too. The y flip can put the second corner above the first, which the minimum and the
// absolute values undo: in MM_LOENGLISH, 100 by 50 at (0, 0) runs from y -48 to 0.
QRect deviceRect(const Dc& context, int x, int y, int width, int height) {
  POINT a = toDevice(context, POINT{x, y});
  POINT b = toDevice(context, POINT{x + width, y + height});
  return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
               QSize(std::abs(b.x - a.x), std::abs(b.y - a.y)));
}

// The handle table takes over the object; callers cast the plain handle to the type they promise.
HGDIOBJ addGdi(std::unique_ptr<GdiObject> object) {
  return state().gdiObjects.add<HGDIOBJ>(std::move(object));
}

// The pointer leads into the bitmap object itself, so drawing through it changes what the handle
// shows. It must not be kept past the object's removal.
QImage* selectedImage(Dc& context) {
  GdiObject* bitmap = gdiObject(context.bitmap, GdiKind::Bitmap);
  return bitmap ? &bitmap->image : nullptr;
}

// Runs draw with a painter on the context's target: the window being painted, or the bitmap
// selected into a memory context. Answers false when there is no target.
template <typename Draw>
bool withPainter(HDC handle, Draw draw) {
  Dc* context = dc(handle);
  if (!context) return false;
  if (context->memory) {
    QImage* image = selectedImage(*context);
    if (!image) return false;
    // The painter ends with this block, so the image is free for another painter as soon as the
    // call returns.
    QPainter painter(image);
    draw(painter, *context);
    return true;
  }
  Window* target = liveWindow(context->window);
  // paintWindow lends the window its painter for the length of WM_PAINT and takes it back
  // afterwards. A window context used at another time therefore draws nothing.
  if (!target || !target->painter) return false;
  // This painter is shared by the drawing calls of one paint, so a font or pen set by one call is
  // still set in the next.
  draw(*target->painter, *context);
  return true;
}

// Starts from the application's font, so whatever the description leaves open, or a face that is
// not installed, keeps the application's choice.
QFont fontFromLogFont(const LOGFONT& logFont) {
  QFont font = QApplication::font();
  // The length is bounded because a name that fills the whole array has no terminator.
  std::string face(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
  if (!face.empty() && QFontDatabase::hasFamily(QString::fromStdString(face)))
    font.setFamily(QString::fromStdString(face));
  // The sign is dropped, so -16 and 16 both give 16 pixels. Zero keeps the application's size.
  if (logFont.lfHeight != 0) font.setPixelSize(std::max(1, std::abs(logFont.lfHeight)));
  // The clamp keeps the number within the named QFont weights, so 1000 becomes 900.
  int weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  font.setItalic(logFont.lfItalic);
  font.setUnderline(logFont.lfUnderline);
  font.setStrikeOut(logFont.lfStrikeOut);
  return font;
}

// Stock objects: the six brushes by their indexes, then the default bitmap of a memory context
// (1 x 1 black) and the system font, which are what a new context has selected.
constexpr int kDefaultBitmap = NULL_BRUSH + 1;
// The highest index, which also sizes the handle array in stockHandle.
constexpr int kSystemFont = NULL_BRUSH + 2;

// Makes each stock object on first request and answers with the same handle from then on. Out of
// range indexes give null.
HGDIOBJ stockHandle(int index) {
  static HGDIOBJ stock[kSystemFont + 1] = {};
  if (index < WHITE_BRUSH || index > kSystemFont) return nullptr;
  // A slot that is still empty is not found in the table, which triggers the creation.
  if (!state().gdiObjects.find(stock[index])) {
    // The order follows the brush indexes. The last entry is an invalid colour for NULL_BRUSH;
    // FillRect returns before using it.
    static const QColor colors[] = {QColor(255, 255, 255), QColor(192, 192, 192),
                                    QColor(128, 128, 128), QColor(64, 64, 64),
                                    QColor(0, 0, 0),       QColor()};
    auto object = std::make_unique<GdiObject>();
    // DeleteObject looks at this mark and leaves the object in place, since its handle is shared
    // by the whole process.
    object->stock = true;
    if (index == kDefaultBitmap) {
      object->kind = GdiKind::Bitmap;
      object->image = QImage(1, 1, QImage::Format_RGB32);
      object->image.fill(Qt::black);
    } else if (index == kSystemFont) {
      object->kind = GdiKind::Font;
      object->font = QApplication::font();
      object->logFont.lfHeight = -object->font.pixelSize();
      object->logFont.lfWeight = FW_NORMAL;
    } else {
      object->kind = GdiKind::Brush;
      object->color = colors[index];
      object->nullBrush = index == NULL_BRUSH;
    }
    stock[index] = addGdi(std::move(object));
  }
  return stock[index];
}

// A memory context starts with the 1 x 1 stock bitmap, so it has a target before the program
// selects its own. A window context has no bitmap and draws through the painter of the painted
// window.
HDC addDc(bool memory, HWND painted) {
  auto context = std::make_unique<Dc>();
  context->memory = memory;
  context->window = painted;
  context->bitmap = memory ? stockHandle(kDefaultBitmap) : nullptr;
  context->font = stockHandle(kSystemFont);
  context->brush = stockHandle(WHITE_BRUSH);
  return state().dcs.add<HDC>(std::move(context));
}

// Deletes a context; the objects selected into it stay alive.
void removeDc(HDC handle) {
  // The handle must be live, as it is used unchecked; EndPaint and DeleteDC test it first.
  Dc* context = dc(handle);
  // Taking back the selections lets DeleteObject accept a bitmap, font or brush that was still
  // selected when its context went.
  for (HGDIOBJ selected : {context->bitmap, context->font, context->brush})
    if (GdiObject* object = state().gdiObjects.find(selected)) --object->selections;
  state().dcs.remove(handle);
}

}  // namespace

// A null handle, an unknown one or one of another kind falls back to the application's font, so
// text can still be drawn.
QFont fontFor(HFONT handle) {
  GdiObject* font = gdiObject(handle, GdiKind::Font);
  return font ? font->font : QApplication::font();
}

// Publishes the painter and the area on the window, then sends WM_PAINT; BeginPaint and the
// drawing calls pick them up from there. The handle is copied first because the window procedure
// may destroy the window, and w with it.
void paintWindow(Window& w, QPainter& painter, const QRect& area, bool systemExpose) {
  HWND handle = w.handle;
  w.painter = &painter;
  w.paintRect = area;
  w.painting = true;
  // For a paint that Qt began by itself there was no InvalidateRect to ask for erasing, so it is
  // asked for here.
  if (systemExpose) w.eraseAsked = true;
  SendMessage(handle, WM_PAINT, 0, 0);
  // Looked up again instead of using w, which is gone if WM_PAINT destroyed the window. The reset
  // also covers a procedure that did not call BeginPaint.
  if (Window* still = liveWindow(handle)) {
    still->painter = nullptr;
    still->painting = false;
    still->invalid = QRect();
    still->eraseAsked = false;
  }
}

}  // namespace winui

using namespace winui;

extern "C" {

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) noexcept try {
  Window* w = liveWindow(handle);
  if (!w || !w->widget) return 0;
  QRect client = w->widget->rect();
  QRect area = rect
                   ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                         .intersected(client)
                   : client;
  if (area.isEmpty()) area = QRect(0, 0, 1, 1);  // still marks the window for a paint
  w->invalid = w->invalid.isNull() ? area : w->invalid.united(area);
  if (erase) w->eraseAsked = true;
  w->widget->update(area);
  return 1;
} catch (...) {
  return failed("InvalidateRect", 0);
}

BOOL UpdateWindow(HWND handle) noexcept try {
  Window* w = liveWindow(handle);
  if (!w || !w->widget) return 0;
  if (!w->invalid.isNull() && w->widget->isVisible()) w->widget->repaint(w->invalid);
  return 1;
} catch (...) {
  return failed("UpdateWindow", 0);
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* ps) noexcept try {
  Window* w = liveWindow(handle);
  if (!w || !w->painting || !ps) return nullptr;
  HDC hdc = addDc(false, handle);
  std::memset(ps, 0, sizeof *ps);
  ps->hdc = hdc;
  ps->fErase = 0;
  if (w->eraseAsked) {
    w->eraseAsked = false;
    ps->fErase = SendMessage(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? 0 : 1;
  }
  if ((w = liveWindow(handle))) {
    QRect r = w->paintRect;
    ps->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  return hdc;
} catch (...) {
  return failed("BeginPaint", static_cast<HDC>(nullptr));
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* ps) noexcept try {
  if (!ps || !dc(ps->hdc) || dc(ps->hdc)->memory || dc(ps->hdc)->window != handle) return 0;
  removeDc(ps->hdc);
  if (Window* w = liveWindow(handle)) w->invalid = QRect();
  return 1;
} catch (...) {
  return failed("EndPaint", 0);
}

HDC CreateCompatibleDC(HDC compatible) noexcept try {
  if (compatible && !dc(compatible)) return nullptr;
  return addDc(true, nullptr);
} catch (...) {
  return failed("CreateCompatibleDC", static_cast<HDC>(nullptr));
}

BOOL DeleteDC(HDC handle) noexcept try {
  Dc* context = dc(handle);
  if (!context || !context->memory) return 0;
  removeDc(handle);
  return 1;
} catch (...) {
  return failed("DeleteDC", 0);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) noexcept try {
  Dc* context = dc(handle);
  GdiObject* selected = object ? state().gdiObjects.find(object) : nullptr;
  if (!context || !selected) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (selected->kind) {
    case GdiKind::Bitmap:
      if (!context->memory) return nullptr;
      slot = &context->bitmap;
      break;
    case GdiKind::Font:
      slot = &context->font;
      break;
    case GdiKind::Brush:
      slot = &context->brush;
      break;
  }
  HGDIOBJ previous = *slot;
  if (GdiObject* old = state().gdiObjects.find(previous)) --old->selections;
  ++selected->selections;
  *slot = object;
  return previous;
} catch (...) {
  return failed("SelectObject", static_cast<HGDIOBJ>(nullptr));
}

int GetMapMode(HDC handle) noexcept try {
  Dc* context = dc(handle);
  return context ? context->mapMode : 0;
} catch (...) {
  return failed("GetMapMode", 0);
}

int SetMapMode(HDC handle, int mode) noexcept try {
  Dc* context = dc(handle);
  if (!context || mode < MM_TEXT || mode > MM_TWIPS) return 0;
  int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
} catch (...) {
  return failed("SetMapMode", 0);
}

BOOL DPtoLP(HDC handle, POINT* points, int count) noexcept try {
  Dc* context = dc(handle);
  if (!context || !points || count < 0) return 0;
  int units = unitsPerInch(context->mapMode);
  if (units)
    for (int i = 0; i < count; ++i)
      points[i] = POINT{scale(points[i].x, units, 96), -scale(points[i].y, units, 96)};
  return 1;
} catch (...) {
  return failed("DPtoLP", 0);
}

BOOL LPtoDP(HDC handle, POINT* points, int count) noexcept try {
  Dc* context = dc(handle);
  if (!context || !points || count < 0) return 0;
  for (int i = 0; i < count; ++i) points[i] = toDevice(*context, points[i]);
  return 1;
} catch (...) {
  return failed("LPtoDP", 0);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop) noexcept try {
  Dc* from = dc(source);
  if (rop != SRCCOPY || !from || !from->memory || !dc(dest)) return 0;
  QImage* image = selectedImage(*from);
  if (!image) return 0;
  QRect sourceRect = deviceRect(*from, sx, sy, width, height);
  QImage copied = image->copy(sourceRect);  // a copy also when source and target are one bitmap
  return withPainter(dest,
                     [&](QPainter& painter, Dc& to) {
                       QRect target = deviceRect(to, x, y, width, height);
                       painter.drawImage(target.topLeft(), copied);
                     })
             ? 1
             : 0;
} catch (...) {
  return failed("BitBlt", 0);
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) noexcept try {
  GdiObject* brush = gdiObject(brushHandle, GdiKind::Brush);
  if (!rect || !brush) return 0;
  if (brush->nullBrush) return dc(handle) ? 1 : 0;
  QColor color = brush->color;
  return withPainter(handle,
                     [&](QPainter& painter, Dc& context) {
                       painter.fillRect(
                           deviceRect(context, rect->left, rect->top, rect->right - rect->left,
                                      rect->bottom - rect->top),
                           color);
                     })
             ? 1
             : 0;
} catch (...) {
  return failed("FillRect", 0);
}

BOOL TextOut(HDC handle, int x, int y, const char* text, int length) noexcept try {
  if (!text || length < 0) return 0;
  QString value = QString::fromUtf8(text, length);
  return withPainter(handle,
                     [&](QPainter& painter, Dc& context) {
                       painter.setFont(fontFor(static_cast<HFONT>(context.font)));
                       painter.setPen(context.textColor);
                       POINT at = toDevice(context, POINT{x, y});
                       painter.drawText(QPoint(at.x, at.y + painter.fontMetrics().ascent()), value);
                     })
             ? 1
             : 0;
} catch (...) {
  return failed("TextOut", 0);
}

COLORREF SetTextColor(HDC handle, COLORREF color) noexcept try {
  Dc* context = dc(handle);
  if (!context) return 0xFFFFFFFFu;
  COLORREF previous = colorRef(context->textColor);
  context->textColor = colorOf(color);
  return previous;
} catch (...) {
  return failed("SetTextColor", COLORREF(0));
}

int GetObject(HGDIOBJ handle, int size, void* buffer) noexcept try {
  GdiObject* object = handle ? state().gdiObjects.find(handle) : nullptr;
  if (!object || !buffer) return 0;
  if (object->kind == GdiKind::Bitmap) {
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bitmap{0,
                  object->image.width(),
                  object->image.height(),
                  static_cast<LONG>(object->image.bytesPerLine()),
                  1,
                  32,
                  nullptr};
    std::memcpy(buffer, &bitmap, sizeof bitmap);
    return sizeof bitmap;
  }
  if (object->kind == GdiKind::Font) {
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    std::memcpy(buffer, &object->logFont, sizeof(LOGFONT));
    return sizeof(LOGFONT);
  }
  return 0;
} catch (...) {
  return failed("GetObject", 0);
}

BOOL DeleteObject(HGDIOBJ handle) noexcept try {
  GdiObject* object = handle ? state().gdiObjects.find(handle) : nullptr;
  if (!object || object->selections > 0) return 0;
  if (object->stock) return 1;
  state().gdiObjects.remove(handle);
  return 1;
} catch (...) {
  return failed("DeleteObject", 0);
}

HGDIOBJ GetStockObject(int index) noexcept try {
  return index >= WHITE_BRUSH && index <= NULL_BRUSH ? stockHandle(index) : nullptr;
} catch (...) {
  return failed("GetStockObject", static_cast<HGDIOBJ>(nullptr));
}

HBRUSH CreateSolidBrush(COLORREF color) noexcept try {
  auto brush = std::make_unique<GdiObject>();
  brush->kind = GdiKind::Brush;
  brush->color = colorOf(color);
  return static_cast<HBRUSH>(addGdi(std::move(brush)));
} catch (...) {
  return failed("CreateSolidBrush", static_cast<HBRUSH>(nullptr));
}

HFONT CreateFontIndirect(const LOGFONT* logFont) noexcept try {
  if (!logFont) return nullptr;
  auto font = std::make_unique<GdiObject>();
  font->kind = GdiKind::Font;
  font->logFont = *logFont;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  font->font = qApp ? fontFromLogFont(font->logFont) : QFont();
  return static_cast<HFONT>(addGdi(std::move(font)));
} catch (...) {
  return failed("CreateFontIndirect", static_cast<HFONT>(nullptr));
}

HBITMAP CreateBitmap(int width, int height) noexcept try {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  auto bitmap = std::make_unique<GdiObject>();
  bitmap->kind = GdiKind::Bitmap;
  bitmap->image = QImage(width, height, QImage::Format_RGB32);
  bitmap->image.fill(Qt::black);
  return static_cast<HBITMAP>(addGdi(std::move(bitmap)));
} catch (...) {
  return failed("CreateBitmap", static_cast<HBITMAP>(nullptr));
}

}  // extern "C"
