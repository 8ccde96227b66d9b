// A chart as the tool describes it to the drawing helper bellmor-plot: a frequency axis across
// (logarithmic), an error axis up, lines of points, and a band of accepted values. It travels as
// JSON on the helper's standard input.
#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace bellmor::plot {

struct ChartSeries {
  QString name;
  std::vector<QPointF> points;  // x > 0 (the axis is logarithmic)
  bool markers = false;         // measured points are drawn as dots on the line
};

// The values between `low` and `high` on the error axis, shaded across the chart.
struct ChartBand {
  double low = 0;
  double high = 0;
  QString name;
};

struct ChartDescription {
  QString title;
  QString xTitle;
  QString yTitle;
  std::vector<ChartSeries> series;
  std::optional<ChartBand> band;
};

QJsonObject chartJson(const ChartDescription& chart);
// The chart that chartJson wrote; none with `*problem` set for anything else (a series without
// points, a frequency that is not above 0, a value that is not a finite number).
std::optional<ChartDescription> chartFromJson(const QJsonObject& object, std::string* problem);

}  // namespace bellmor::plot
