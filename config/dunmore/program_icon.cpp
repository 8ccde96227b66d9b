/*
 * Paints small pictures with QPainter onto transparent pixmaps and returns them as icons.
 * ToolbarIcon makes a 16 by 15 pixmap and hands its command id to DrawButton, which picks the
 * shapes by that id, while ProgramIcon draws its 32 by 32 picture by itself. Both end the painter
 * before the icon is made from the pixmap. Nothing is cached, so each call paints anew.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "command_ids.h"

namespace bellmor::dunmore {
namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

// Leaves the painter's brush white, so a shape drawn after it needs its own brush. The outline
// uses the caller's pen.
void Page(QPainter& p, const QRectF& r) {
  p.setBrush(Qt::white);
  p.drawRect(r);
}

// Most outlines lie on half coordinates: a pen one pixel wide centred on 3.5 covers just the pixel
// from 3 to 4, so antialiasing does not smear it over two. An id without a case draws nothing and
// its icon stays transparent.
void DrawButton(QPainter& p, int command) {
  p.setPen(QPen(Qt::black, 1));
  switch (command) {
    case kFileNew: {
      QPainterPath sheet;
      sheet.moveTo(3.5, 0.5);
      sheet.lineTo(9.5, 0.5);
      sheet.lineTo(12.5, 3.5);
      sheet.lineTo(12.5, 14.5);
      sheet.lineTo(3.5, 14.5);
      sheet.closeSubpath();
      p.setBrush(Qt::white);
      p.drawPath(sheet);
      p.drawPolyline(QPolygonF({{9.5, 0.5}, {9.5, 3.5}, {12.5, 3.5}}));
      break;
    }
    case kFileOpen:
      p.setBrush(QColor(230, 200, 90));
      p.drawRect(QRectF(1.5, 4.5, 12, 9));
      p.drawRect(QRectF(1.5, 2.5, 5, 2));
      break;
    case kFileSave:
      p.setBrush(QColor(40, 60, 140));
      p.drawRect(QRectF(1.5, 1.5, 13, 12));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.drawRect(QRectF(3.5, 9.5, 9, 4));
      break;
    case kEditCut:
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(4, 1), QPointF(10, 10));
      p.drawLine(QPointF(12, 1), QPointF(6, 10));
      p.drawEllipse(QRectF(2.5, 9.5, 4, 4));
      p.drawEllipse(QRectF(9.5, 9.5, 4, 4));
      break;
    case kEditCopy:
      Page(p, QRectF(1.5, 1.5, 8, 9));
      // Painted second, so that this sheet covers the corner of the first one where they overlap.
      Page(p, QRectF(6.5, 4.5, 8, 9));
      break;
    case kEditPaste:
      p.setBrush(QColor(160, 110, 60));
      p.drawRect(QRectF(1.5, 2.5, 10, 11));
      Page(p, QRectF(6.5, 5.5, 8, 9));
      p.setBrush(Qt::gray);
      p.drawRect(QRectF(4.5, 1.5, 4, 2));
      break;
    case kFilePrint:
      Page(p, QRectF(4.5, 0.5, 7, 5));
      p.setBrush(Qt::lightGray);
      p.drawRect(QRectF(1.5, 5.5, 13, 6));
      Page(p, QRectF(4.5, 9.5, 7, 4));
      break;
    case kAppAbout:
    case kContextHelp: {
      QFont font = p.font();
      font.setBold(true);
      font.setPixelSize(13);
      p.setFont(font);
      p.setPen(QColor(0, 0, 160));
      const QRectF area = command == kAppAbout ? QRectF(0, 0, kButtonWidth, kButtonHeight)
                                               : QRectF(7, 1, 9, kButtonHeight);
      p.drawText(area, Qt::AlignCenter, QStringLiteral("?"));
      if (command == kContextHelp) {
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({{1, 1}, {1, 11}, {3.5, 8.5}, {6, 13}, {7, 12}, {5, 7.5}, {8, 7.5}}));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

QIcon ToolbarIcon(int command) {
  QPixmap pixmap(kButtonWidth, kButtonHeight);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawButton(painter, command);
  painter.end();
  return QIcon(pixmap);
}

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(20, 110, 60));
  p.drawRoundedRect(QRectF(1.5, 5.5, 29, 21), 2, 2);
  p.setBrush(QColor(220, 180, 60));
  // Six bars, 2 wide and 2 apart, from x = 4.5 to 24.5; they start at 26.5, the lower edge of the
  // rounded body (5.5 + 21).
  for (int i = 0; i < 6; ++i) p.drawRect(QRectF(4.5 + 4 * i, 26.5, 2, 4));
  p.setPen(QPen(Qt::white, 1.5));
  QPainterPath wave;
  wave.moveTo(5, 16);
  wave.cubicTo(9, 6, 13, 6, 16, 16);
  wave.cubicTo(19, 26, 23, 26, 27, 16);
  // Without this the open curve would be filled with the yellow of the bars.
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  p.end();
  return QIcon(pixmap);
}

}  // namespace bellmor::dunmore
