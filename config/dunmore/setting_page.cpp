/*
 * Builds a board setting's printed page in two stages. SettingPageLines makes plain text lines
 * with tabs between the cells; PaintSettingPage splits each line at the tabs and draws the cells
 * at fixed column stops. PrintSetting opens a painter on the printer and hands it to
 * PaintSettingPage, so the painting code works on whatever device its painter was opened for.
 * Nothing is kept between calls.
 */
#include "setting_page.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

#include "bellmor_common.h"
#include "bellmor_view.h"
#include "number_text.h"

namespace bellmor::dunmore {
namespace {

using config::kChannelCount;
using config::kClockCount;

// A lookup that returns null for an index gives "(none)", so an index without a text still fills
// its cell and the later columns stay in place.
QString ListText(const char* (*lookup)(int), int index) {
  const char* text = lookup(index);
  return text ? QString::fromLatin1(text) : QStringLiteral("(none)");
}

// The channels' clock sources come from the same lookup, so the pacer's own count is checked
// first: an index at or beyond it shows "(none)" even where the lookup has a text.
QString PacerSourceText(int index) {
  return index >= 0 && index < BELLMOR_PACER_SOURCE_COUNT
             ? ListText(bellmor_clock_source_text, index)
             : QStringLiteral("(none)");
}

// printf's "%.Nf", as the form shows its numbers.
QString Fixed(double value, int decimals) {
  return QString::fromStdString(config::fixedText(value, decimals));
}

QString YesNo(int32_t flag) {
  return flag ? QStringLiteral("yes") : QStringLiteral("no");
}

}  // namespace

QStringList SettingPageLines(const QString& title, const config::BoardSetting& s) {
  QStringList lines;
  lines << QString::fromLatin1(CBellmorView::kFrameTitle) + QStringLiteral(": ") + title;
  lines << QString();
  lines << QStringLiteral("Board Number\t%1").arg(s.m_boardNumber);
  lines << QString();
  lines << QStringLiteral(
      "Channel\tBypass\tAC Couple\tGain\tFilter Type\tClock Source\tFilter Fc (Hz)");
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // The channel number fills %1 on its own; the six texts then go in with one call, so a percent
    // sign inside one of them is not taken for a place marker.
    lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                 .arg(ch)
                 .arg(YesNo(s.m_bypass[ch]), YesNo(s.m_acCouple[ch]),
                      ListText(bellmor_gain_text, s.m_gain[ch]),
                      ListText(bellmor_filter_type_text, s.m_filterType[ch]),
                      ListText(bellmor_clock_source_text, s.m_clockSource[ch]),
                      Fixed(s.m_fc[ch], 2));
  }
  lines << QString();
  for (int k = 0; k < kClockCount; ++k)
    lines << QStringLiteral("Internal Clock %1 (Hz)\t%2")
                 .arg(k + 1)
                 .arg(Fixed(s.m_clockFrequency[k], 1));
  lines << QString();
  lines << QStringLiteral("Pacer Clock Source\t%1").arg(PacerSourceText(s.m_pacerClockSource));
  lines << QStringLiteral("Pacer Clock Divider\t%1").arg(s.m_pacerClockDivider);
  lines << QStringLiteral("Band Pass Mode\t%1")
               .arg(s.m_bandPassMode ? QStringLiteral("on") : QStringLiteral("off"));
  return lines;
}

void PaintSettingPage(QPainter& painter, const QRect& page, const QString& title,
                      const config::BoardSetting& setting) {
  QFont font = painter.font();
  font.setPointSizeF(10);
  painter.setFont(font);
  // Measured for the painter's device, so that the column and line steps fit the resolution of the
  // printer or screen being drawn on.
  const QFontMetrics metrics(font, painter.device());
  // Column stops in average character widths, wide enough for the longest list texts.
  const int unit = metrics.averageCharWidth();
  // One stop for each of the seven table columns; the loop below draws no cell beyond the last
  // stop.
  const int stops[] = {0, 9, 17, 28, 35, 63, 82};
  // drawText takes the baseline, so the first line starts one ascent below the top edge.
  int y = page.top() + metrics.ascent();
  for (const QString& line : SettingPageLines(title, setting)) {
    const QStringList cells = line.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < static_cast<int>(std::size(stops)); ++c) {
      // A line of two cells is a label and its value. The value goes to 28 units instead of the
      // table's stop at 9, which a label such as "Pacer Clock Divider" (19 characters) would run
      // over.
      const int x = page.left() + (cells.size() == 2 && c == 1 ? 28 : stops[c]) * unit;
      painter.drawText(x, y, cells[c]);
    }
    y += metrics.lineSpacing();
  }
}

bool PrintSetting(QPrinter& printer, const QString& title, const config::BoardSetting& setting) {
  QPainter painter(&printer);
  if (!painter.isActive()) return false;
  // The painter's origin already lies at the corner of the printable area, so just the size is
  // taken; keeping the rectangle's own offset would add the margins twice.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  PaintSettingPage(painter, page, title, setting);
  return painter.end();
}

}  // namespace bellmor::dunmore
