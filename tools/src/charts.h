// Line charts drawn with Qt Charts and written as PNG and SVG files: a logarithmic frequency axis
// across and a linear axis up, one line per series.
#pragma once

#include <QPointF>
#include <QString>
#include <string>
#include <vector>

namespace bellmor::tool {

struct ChartSeries {
  QString name;
  std::vector<QPointF> points;  // x > 0 (the axis is logarithmic)
};

struct ChartDescription {
  QString title;
  QString xTitle;
  QString yTitle;
  std::vector<ChartSeries> series;
};

// Writes `<path>.png` and `<path>.svg`; false with `*problem` set when a file could not be
// written. Needs a QApplication.
bool writeChart(const ChartDescription& chart, const std::string& path, std::string* problem);

}  // namespace bellmor::tool
