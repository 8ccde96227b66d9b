// Draws the host's button bitmaps.
#include "bitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

#include "winui/qt.h"

namespace daqhost {
namespace {

// The right and bottom edges are drawn last, so their colour wins at the corners they share with
// the light edges. The painter keeps the last pen, so callers set their own before drawing further
// lines.
void bevel(QPainter& p, QRect r, bool sunken) {
  QColor light(255, 255, 255), dark(64, 64, 64);
  p.setPen(sunken ? dark : light);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(sunken ? light : dark);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// A new QImage of a given size has undefined pixels, so each case starts by filling the whole
// image.
QImage channelButton(int state) {
  QImage image(22, 30, QImage::Format_RGB32);
  QPainter p(&image);
  QRect r = image.rect().adjusted(0, 0, -1, -1);
  switch (state) {
    case 0:
      p.fillRect(image.rect(), QColor(160, 160, 160));
      // The pattern brush paints only its diagonal lines, so the plain grey beneath has to be
      // filled first.
      p.fillRect(image.rect(), QBrush(QColor(110, 110, 110), Qt::BDiagPattern));
      break;
    case 1:
      p.fillRect(image.rect(), QColor(255, 220, 0));
      bevel(p, r, false);
      p.setPen(QPen(QColor(0, 0, 0), 2));
      p.drawRect(image.rect().adjusted(1, 1, -2, -2));
      p.fillRect(QRect(7, 9, 8, 12), QColor(0, 0, 0));  // a lit "selected" mark
      break;
    case 2:
      p.fillRect(image.rect(), QColor(60, 170, 60));
      bevel(p, r, false);
      p.fillRect(QRect(8, 11, 6, 8), QColor(220, 255, 220));
      break;
    default:
      p.fillRect(image.rect(), QColor(72, 72, 72));
      bevel(p, r, true);
      p.setPen(QPen(QColor(150, 150, 150), 2));
      p.drawLine(5, 8, 16, 21);
      p.drawLine(16, 8, 5, 21);
      break;
  }
  return image;
}

QImage lessMoreButton(int state) {
  bool more = state >= 3;
  // State 5, for example, gives more = true and kind = 5 % 3 = 2, a pressed "more" button.
  int kind = state % 3;  // 0 disabled, 1 enabled, 2 pressed
  QImage image(24, 32, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(image.rect(), kind == 2 ? QColor(150, 150, 190) : QColor(200, 200, 200));
  bevel(p, image.rect().adjusted(0, 0, -1, -1), kind == 2);
  int shift = kind == 2 ? 1 : 0;
  QPolygon arrow;
  if (more)
    arrow << QPoint(8 + shift, 8 + shift) << QPoint(17 + shift, 16 + shift)
          << QPoint(8 + shift, 24 + shift);
  else
    arrow << QPoint(16 + shift, 8 + shift) << QPoint(7 + shift, 16 + shift)
          << QPoint(16 + shift, 24 + shift);
  QColor color = kind == 0   ? QColor(150, 150, 150)
                 : kind == 1 ? QColor(0, 0, 0)
                             : QColor(0, 0, 120);
  // A disabled arrow gets a white outline round its grey fill; the others are outlined in their
  // fill colour.
  p.setPen(kind == 0 ? QColor(255, 255, 255) : color);
  p.setBrush(color);
  p.drawPolygon(arrow);
  return image;
}

}  // namespace

QImage signalSourcePicture(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel insets let the one-pixel pen cover whole pixels: a line centred on 1.5 spans 1
  // to 2.
  const QRectF screen = QRectF(image.rect()).adjusted(1.5, 3.5, -1.5, -3.5);
  p.setPen(QPen(QColor(64, 64, 64), 1));
  p.setBrush(QColor(20, 60, 40));
  p.drawRoundedRect(screen, 2, 2);
  QPainterPath wave;
  const int steps = 32;
  for (int i = 0; i <= steps; ++i) {
    const double x = screen.left() + 2 + (screen.width() - 4) * i / steps;
    // The sine is subtracted because y grows downwards. At a height of 32 the screen is 25 high
    // with its centre at 16, so the amplitude is 9.5 and the crest at i = 8 lies at 6.5.
    const double y =
        screen.center().y() - (screen.height() / 2 - 3) * std::sin(2 * M_PI * i / steps);
    i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
  }
  p.setPen(QPen(QColor(120, 255, 140), 1.6));
  // Without this, drawPath would also fill the wave with the screen's brush.
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  return image;
}

// The handles are overwritten without being deleted, so deleteButtonBitmaps has to run before a
// second call.
void makeButtonBitmaps(HostVariables& variables) {
  for (int state = 0; state < 4; ++state)
    variables.channelBitmaps[state] = winui::qt::bitmapFromImage(channelButton(state));
  for (int state = 0; state < 6; ++state)
    variables.lessMoreBitmaps[state] = winui::qt::bitmapFromImage(lessMoreButton(state));
}

void deleteButtonBitmaps(HostVariables& variables) {
  for (HBITMAP& bitmap : variables.channelBitmaps) {
    DeleteObject(bitmap);
    // Clearing through the reference resets the array element itself, so no stale handle stays
    // behind for drawing or a second deletion.
    bitmap = nullptr;
  }
  for (HBITMAP& bitmap : variables.lessMoreBitmaps) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

}  // namespace daqhost
