/*
 * Measures a font to get the pixel base units that dialog unit conversion uses.
 */
#include "dialog_units.h"

#include <QFontMetrics>

namespace bellmor::dunmore {

QFont TemplateFont(const QFont& userFont) {
  QFont font = userFont;
  font.setPointSize(8);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width over the 52 letters, rounded.
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halving last rounds up: 338 pixels give 13, then 14 / 2 = 7.
  m_baseX = (letters / 26 + 1) / 2;
  m_baseY = metrics.height();
}

}  // namespace bellmor::dunmore
