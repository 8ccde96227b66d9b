// winui for Qt programs (C++ only): the Qt objects behind handles, for a program such as the host
// that builds part of its window in Qt and meets plug-ins through the C interface.
#pragma once

#include <QFont>
#include <QImage>

#include "winui/types.h"

class QPainter;
class QWidget;

namespace winui::qt {

// The client widget of a window (where it paints and gets mouse messages), or null.
WINUI_API QWidget* clientWidget(HWND window);
// The Qt top-level window of a top-level window (the client widget of a child), or null.
WINUI_API QWidget* frameWidget(HWND window);
// The window whose client or frame widget this is, or 0.
WINUI_API HWND windowOf(const QWidget* widget);
// The painter of a paint device context while its WM_PAINT runs, or null.
WINUI_API QPainter* painter(HDC dc);
// A new bitmap holding a copy of the image; 0 for a null image.
WINUI_API HBITMAP bitmapFromImage(const QImage& image);
// A copy of a bitmap's or icon's pixels; a null image for a bad handle.
WINUI_API QImage bitmapImage(HBITMAP bitmap);
WINUI_API QImage iconImage(HICON icon);
// The Qt font of a font handle; the application font for 0 or a bad handle.
WINUI_API QFont font(HFONT font);

}  // namespace winui::qt
