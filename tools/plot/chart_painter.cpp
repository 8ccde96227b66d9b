/*
 * Paints a chart on a canvas of fixed size and returns it as PNG or SVG bytes, both through
 * paintChart, so the two formats share one layout. The axis ranges come from the points first; the
 * plot rectangle follows once fonts and legend rows show how much room is left, and only then can
 * Scales turn values into pixels. Grid, band and series are clipped to that rectangle, while axes
 * and legend are drawn outside the clip. Each series needs at least one point, and each x must be
 * above 0, as chartFromJson ensures.
 */
#include "chart_painter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>

namespace bellmor::plot {
namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 680;
constexpr double kPad = 16;

const QColor kSeriesColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                 QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                                 QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b)};
const QColor kBandColour(46, 125, 50);

// Colours repeat after six series: index 6 gets the colour of index 0. Lines and legend both pass
// the series index, which keeps them matched.
QColor seriesColour(size_t index) {
  return kSeriesColours[index % std::size(kSeriesColours)];
}

QFont font(int pixels, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// "1 Hz", "10 Hz", "1 kHz", "2.5 MHz".
QString siHertz(double hertz) {
  static const struct {
    double factor;
    const char* prefix;
  } kPrefixes[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}};
  // Factors run from large to small and the first that fits wins. The tolerance lets
  // 999.9999999999 read "1 kHz" and not "1000 Hz"; the last factor takes all smaller values.
  for (const auto& p : kPrefixes)
    if (hertz >= p.factor * (1 - 1e-9) || p.factor == 1e-3)
      return QStringLiteral("%1 %2Hz").arg(QString::number(hertz / p.factor, 'g', 4),
                                           QLatin1String(p.prefix));
  return {};
}

// The step of about `ticks` ticks across `span`: 1, 2 or 5 times a power of ten.
double niceStep(double span, int ticks) {
  // The span must be above 0 for the logarithm. A span of 10.8 over 8 ticks gives raw 1.35, power
  // 1 and step 2; a raw value of 7 exceeds 5 and gives 10.
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

// Maps data values to pixels. Both fitScales (ranges) and paintChart (`plot`) must have filled it
// before x() or y() is used.
struct Scales {
  double xLow = 1, xHigh = 10;  // whole decades around the data
  double yLow = -1, yHigh = 1, yStep = 0.5;
  QRectF plot;

  // Equal ratios take equal widths: on an axis from 10 to 1000, 100 falls in the middle.
  double x(double hertz) const {
    return plot.left() + (std::log10(hertz) - std::log10(xLow)) /
                             (std::log10(xHigh) - std::log10(xLow)) * plot.width();
  }
  // Pixel rows count downwards, so the value's share of the height is taken off the bottom edge.
  double y(double value) const {
    return plot.bottom() - (value - yLow) / (yHigh - yLow) * plot.height();
  }
};

void fitScales(const ChartDescription& chart, Scales& scales) {
  double xMin = std::numeric_limits<double>::max(), xMax = 0;
  double yMin = std::numeric_limits<double>::max(), yMax = std::numeric_limits<double>::lowest();
  for (const ChartSeries& s : chart.series)
    for (const QPointF& p : s.points) {
      xMin = std::min(xMin, p.x());
      xMax = std::max(xMax, p.x());
      yMin = std::min(yMin, p.y());
      yMax = std::max(yMax, p.y());
    }
  // Points from 20 to 15000 give an axis from 10 to 100000.
  scales.xLow = std::pow(10.0, std::floor(std::log10(xMin)));
  scales.xHigh = std::pow(10.0, std::ceil(std::log10(xMax)));
  // When all points share one x that is a power of ten, both ends are equal and x() would divide
  // by zero.
  if (scales.xHigh <= scales.xLow) scales.xHigh = scales.xLow * 10;
  // The error axis follows the data (the band is drawn where it falls), with a little room.
  if (yMax - yMin < 1e-9) {
    // Flat data has no span for niceStep to work on, so it gets one unit either side.
    yMin -= 1;
    yMax += 1;
  }
  const double room = (yMax - yMin) * 0.04;
  yMin -= room;
  yMax += room;
  scales.yStep = niceStep(yMax - yMin, 8);
  // Both ends become whole multiples of the step, so a zero within the range gets a grid line.
  // Data from 0 to 10 grows to -0.4 to 10.4, takes step 2 and gives an axis from -2 to 12.
  scales.yLow = std::floor(yMin / scales.yStep) * scales.yStep;
  scales.yHigh = std::ceil(yMax / scales.yStep) * scales.yStep;
}

QString valueText(double value, double step) {
  // As many decimals as the step needs: 0.5 gives one, 0.02 two, 20 none. The small addition keeps
  // rounding from pushing a step such as 0.1 down to the next power.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  if (std::fabs(value) < step * 1e-6) value = 0;  // no "-0"
  return QString::number(value, 'f', decimals);
}

struct LegendEntry {
  QString name;
  QColor colour;
  bool band = false;
  bool markers = false;
};

// Series keep their order, so index `i` picks the same colour here as in paintChart; the band
// comes last.
std::vector<LegendEntry> legendEntries(const ChartDescription& chart) {
  std::vector<LegendEntry> entries;
  for (size_t i = 0; i < chart.series.size(); ++i)
    entries.push_back({chart.series[i].name, seriesColour(i), false, chart.series[i].markers});
  if (chart.band) entries.push_back({chart.band->name, kBandColour, true, false});
  return entries;
}

// An entry is as wide as swatch, 8 pixels, name and gap together. legendRows and drawLegend each
// add this up, and the sums must agree for rows to fit where they are drawn.
constexpr double kSwatch = 30;
constexpr double kLegendGap = 28;

// The legend's rows, each entries laid out from left to right within `width`.
std::vector<std::vector<LegendEntry>> legendRows(const std::vector<LegendEntry>& entries,
                                                 double width) {
  const QFontMetricsF metrics(font(13));
  std::vector<std::vector<LegendEntry>> rows(1);
  double used = 0;
  for (const LegendEntry& entry : entries) {
    const double need = kSwatch + 8 + metrics.horizontalAdvance(entry.name) + kLegendGap;
    // An entry too wide for any row still gets one to itself, with no empty row before it. At a
    // width of 500, entries of 200 go two to a row.
    if (used > 0 && used + need > width) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(entry);
    used += need;
  }
  return rows;
}

void drawSwatch(QPainter& painter, const LegendEntry& entry, QRectF box) {
  if (entry.band) {
    painter.fillRect(box.adjusted(0, 2, 0, -2), QColor(kBandColour.red(), kBandColour.green(),
                                                        kBandColour.blue(), 50));
    painter.setPen(QPen(kBandColour, 1.2, Qt::DashLine));
    painter.drawRect(box.adjusted(0, 2, 0, -2));
    return;
  }
  painter.setPen(QPen(entry.colour, 2.2));
  painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
  if (entry.markers) {
    painter.setBrush(entry.colour);
    painter.drawEllipse(box.center(), 3.5, 3.5);
    // drawRect fills with the current brush, so a leftover one would paint a following band swatch
    // solid.
    painter.setBrush(Qt::NoBrush);
  }
}

void drawLegend(QPainter& painter, const std::vector<std::vector<LegendEntry>>& rows, double top,
                double left, double width) {
  painter.setFont(font(13));
  const QFontMetricsF metrics(painter.font());
  const double rowHeight = metrics.height() + 6;
  for (size_t r = 0; r < rows.size(); ++r) {
    double rowWidth = 0;
    for (const LegendEntry& e : rows[r])
      rowWidth += kSwatch + 8 + metrics.horizontalAdvance(e.name) + kLegendGap;
    // The gap after the last entry is not seen, so it is added back before centring: a row of 228
    // in 500 starts 150 in. A row that is too wide starts at the left edge.
    double x = left + std::max(0.0, (width - rowWidth + kLegendGap) / 2);
    const double y = top + static_cast<double>(r) * rowHeight;
    for (const LegendEntry& e : rows[r]) {
      drawSwatch(painter, e, QRectF(x, y, kSwatch, metrics.height()));
      painter.setPen(Qt::black);
      // Text drawn at a point sits on its baseline, hence the ascent.
      painter.drawText(QPointF(x + kSwatch + 8, y + metrics.ascent()), e.name);
      x += kSwatch + 8 + metrics.horizontalAdvance(e.name) + kLegendGap;
    }
  }
}

void drawGrid(QPainter& painter, const Scales& s) {
  // The factor 1.0001 keeps the last decade despite rounding. From 10 to 100 this draws faint
  // lines at 20 to 90 and stronger ones at 10 and 100.
  for (double decade = s.xLow; decade < s.xHigh * 1.0001; decade *= 10) {
    for (int m = 2; m <= 9 && decade * m < s.xHigh * 1.0001; ++m) {
      painter.setPen(QPen(QColor(0xee, 0xee, 0xee), 1));
      painter.drawLine(QPointF(s.x(decade * m), s.plot.top()),
                       QPointF(s.x(decade * m), s.plot.bottom()));
    }
    painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
    painter.drawLine(QPointF(s.x(decade), s.plot.top()), QPointF(s.x(decade), s.plot.bottom()));
  }
  for (double v = s.yLow; v <= s.yHigh + s.yStep * 1e-6; v += s.yStep) {
    // Repeated adding may miss 0 by a rounding error, so zero is recognised within a fraction of
    // the step.
    const bool zero = std::fabs(v) < s.yStep * 1e-6;
    painter.setPen(QPen(zero ? QColor(0x70, 0x70, 0x70) : QColor(0xdc, 0xdc, 0xdc), zero ? 1.4 : 1));
    painter.drawLine(QPointF(s.plot.left(), s.y(v)), QPointF(s.plot.right(), s.y(v)));
  }
}

void drawBand(QPainter& painter, const Scales& s, const ChartBand& band) {
  // The higher limit is the upper edge on screen. The band does not widen the axis: whatever lies
  // outside is cut by the clip set in paintChart.
  const QRectF area(QPointF(s.plot.left(), s.y(band.high)), QPointF(s.plot.right(), s.y(band.low)));
  painter.fillRect(area, QColor(kBandColour.red(), kBandColour.green(), kBandColour.blue(), 40));
  painter.setPen(QPen(kBandColour, 1.2, Qt::DashLine));
  painter.drawLine(area.topLeft(), area.topRight());
  painter.drawLine(area.bottomLeft(), area.bottomRight());
}

void drawSeries(QPainter& painter, const Scales& s, const ChartSeries& series, QColor colour) {
  QPainterPath path;
  path.moveTo(s.x(series.points.front().x()), s.y(series.points.front().y()));
  for (const QPointF& p : series.points) path.lineTo(s.x(p.x()), s.y(p.y()));
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // drawPath would otherwise fill the shape enclosed by the line.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  if (!series.markers) return;
  painter.setPen(QPen(Qt::white, 0.8));
  painter.setBrush(colour);
  for (const QPointF& p : series.points) painter.drawEllipse(QPointF(s.x(p.x()), s.y(p.y())), 3.4, 3.4);
  painter.setBrush(Qt::NoBrush);
}

void drawAxes(QPainter& painter, const Scales& s, const ChartDescription& chart) {
  painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.2));
  painter.drawRect(s.plot);
  painter.setFont(font(13));
  const QFontMetricsF metrics(painter.font());
  painter.setPen(Qt::black);
  // The bounds here and in the value loop below repeat those of drawGrid, so that labels and ticks
  // meet the grid lines.
  for (double decade = s.xLow; decade < s.xHigh * 1.0001; decade *= 10) {
    const QString label = siHertz(decade);
    const double x = s.x(decade);
    painter.drawLine(QPointF(x, s.plot.bottom()), QPointF(x, s.plot.bottom() + 5));
    painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2,
                             s.plot.bottom() + 8 + metrics.ascent()),
                     label);
  }
  // The widest value label decides how far left the axis title moves to stay clear of the numbers.
  double widest = 0;
  for (double v = s.yLow; v <= s.yHigh + s.yStep * 1e-6; v += s.yStep) {
    const QString label = valueText(v, s.yStep);
    widest = std::max(widest, metrics.horizontalAdvance(label));
    painter.drawLine(QPointF(s.plot.left() - 5, s.y(v)), QPointF(s.plot.left(), s.y(v)));
    painter.drawText(QPointF(s.plot.left() - 8 - metrics.horizontalAdvance(label),
                             s.y(v) + metrics.ascent() / 2 - 1),
                     label);
  }
  painter.setFont(font(14, true));
  const QFontMetricsF titleMetrics(painter.font());
  painter.drawText(QPointF(s.plot.center().x() - titleMetrics.horizontalAdvance(chart.xTitle) / 2,
                           s.plot.bottom() + 12 + metrics.height() + titleMetrics.ascent()),
                   chart.xTitle);
  painter.save();
  // The origin moves to the middle of the axis before turning, so the title reads upwards and
  // starting half its length back centres it.
  painter.translate(s.plot.left() - 16 - widest - titleMetrics.descent(), s.plot.center().y());
  painter.rotate(-90);
  painter.drawText(QPointF(-titleMetrics.horizontalAdvance(chart.yTitle) / 2, 0), chart.yTitle);
  painter.restore();
}

void paintChart(QPainter& painter, const ChartDescription& chart) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
  Scales scales;
  fitScales(chart, scales);

  const QFontMetricsF title(font(19, true)), labels(font(13)), axisTitle(font(14, true));
  // The real labels are not measured yet, so the left margin reserves room for this sample.
  const double left = kPad + axisTitle.height() + 12 + labels.horizontalAdvance(QStringLiteral("-000.00"));
  const double right = kWidth - 36;
  const std::vector<LegendEntry> entries = legendEntries(chart);
  const auto rows = legendRows(entries, right - left);
  // The row height must equal the one in drawLegend, or the legend would not fill the space kept
  // for it.
  const double legendHeight = static_cast<double>(rows.size()) * (labels.height() + 6);
  const double top = kPad + title.height() + 14;
  // Counted up from the lower edge: legend, axis title, then tick labels. Each further legend row
  // makes the plot shorter.
  const double bottom =
      kHeight - kPad - legendHeight - 14 - axisTitle.height() - 12 - labels.height() - 8;
  scales.plot = QRectF(QPointF(left, top), QPointF(right, bottom));

  painter.setFont(font(19, true));
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, kPad, kWidth, title.height()), Qt::AlignHCenter | Qt::AlignTop,
                   chart.title);

  painter.save();
  painter.setClipRect(scales.plot);
  drawGrid(painter, scales);
  if (chart.band) drawBand(painter, scales, *chart.band);
  for (size_t i = 0; i < chart.series.size(); ++i)
    drawSeries(painter, scales, chart.series[i], seriesColour(i));
  // Lifts the clip, which would cut off the labels that drawAxes puts outside the plot.
  painter.restore();
  drawAxes(painter, scales, chart);
  drawLegend(painter, rows, kHeight - kPad - legendHeight, left, right - left);
}

}  // namespace

QByteArray chartPng(const ChartDescription& chart) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  {
    // The block ends the painter before the image is saved.
    QPainter painter(&image);
    paintChart(painter, chart);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed save gives an empty array, as a failed begin does in chartSvg.
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

QByteArray chartSvg(const ChartDescription& chart) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(kWidth, kHeight));
  svg.setViewBox(QRect(0, 0, kWidth, kHeight));
  svg.setTitle(chart.title);
  QPainter painter;
  if (!painter.begin(&svg)) return {};
  paintChart(painter, chart);
  // The generator completes the document only when painting ends, so `bytes` must not be returned
  // earlier.
  painter.end();
  return bytes;
}

}  // namespace bellmor::plot
