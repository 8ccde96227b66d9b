// The Qt objects behind handles, for Qt programs.
#include "winui/qt.h"

#include "objects.h"

namespace winui::qt {

// Null for the desktop window too, because liveWindow leaves it out.
QWidget* clientWidget(HWND handle) {
  Window* w = liveWindow(handle);
  return w ? w->widget.data() : nullptr;
}

QWidget* frameWidget(HWND handle) {
  Window* w = liveWindow(handle);
  return w ? w->frame.data() : nullptr;
}

HWND windowOf(const QWidget* widget) {
  return windowOfWidget(widget);
}

// The painter is borrowed and lasts as long as the WM_PAINT being handled. Memory contexts give
// null, since withPainter opens a painter of its own for each call on them.
QPainter* painter(HDC handle) {
  Dc* context = dc(handle);
  if (!context || context->memory) return nullptr;
  Window* w = liveWindow(context->window);
  return w ? w->painter : nullptr;
}

HBITMAP bitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto bitmap = std::make_unique<GdiObject>();
  bitmap->kind = GdiKind::Bitmap;
  // Converted to the format CreateBitmap uses, which GetObject reports as 32 bits.
  bitmap->image = image.convertToFormat(QImage::Format_RGB32);
  return state().gdiObjects.add<HBITMAP>(std::move(bitmap));
}

// QImage shares its pixels until one side writes, so drawing on the result leaves the bitmap as it
// was.
QImage bitmapImage(HBITMAP handle) {
  GdiObject* bitmap = gdiObject(handle, GdiKind::Bitmap);
  return bitmap ? bitmap->image : QImage();
}

QImage iconImage(HICON handle) {
  Icon* icon = handle ? state().icons.find(handle) : nullptr;
  return icon ? icon->image : QImage();
}

QFont font(HFONT handle) {
  return fontFor(handle);
}

}  // namespace winui::qt
