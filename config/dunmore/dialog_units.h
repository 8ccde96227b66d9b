// Placement in dialog units: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height, so that a layout drawn for one font keeps its
// proportions in any other and texts keep their room.
#pragma once

#include <QFont>
#include <QRect>

namespace bellmor::dunmore {

// The form and the dialog are drawn for an 8-point font: the user's font family at that size.
QFont TemplateFont(const QFont& userFont);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return (units * m_baseX + 2) / 4; }
  int Y(int units) const { return (units * m_baseY + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }
  QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }
  // Scales a size in pixels drawn for other base units to these.
  QSize Scaled(QSize pixels, int baseX, int baseY) const {
    return QSize(pixels.width() * m_baseX / baseX, pixels.height() * m_baseY / baseY);
  }

 private:
  int m_baseX;
  int m_baseY;
};

}  // namespace bellmor::dunmore
