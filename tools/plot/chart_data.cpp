/*
 * Turns a chart description into a JSON object and back; both directions spell out the same keys,
 * so a key changed in one must change in the other. Writing checks nothing. Reading checks the
 * points and the band and gives a whole chart or none; a missing title, name or marker flag reads
 * as empty or false.
 */
#include "chart_data.h"

#include <QJsonArray>
#include <cmath>

namespace bellmor::plot {
namespace {

QJsonArray pointsJson(const std::vector<QPointF>& points) {
  QJsonArray array;
  for (const QPointF& point : points) array.append(QJsonArray{point.x(), point.y()});
  return array;
}

bool finite(const QJsonValue& value) {
  return value.isDouble() && std::isfinite(value.toDouble());
}

// One bad entry rejects the whole list. A value that is not an array reads as an empty one and
// ends at the empty check.
std::optional<std::vector<QPointF>> pointsFromJson(const QJsonValue& value) {
  std::vector<QPointF> points;
  for (const QJsonValue& entry : value.toArray()) {
    const QJsonArray pair = entry.toArray();
    // The painter takes the logarithm of x, so [0, 1] is refused while [0.5, -3] passes.
    if (pair.size() != 2 || !finite(pair[0]) || !finite(pair[1]) || pair[0].toDouble() <= 0)
      return std::nullopt;
    points.emplace_back(pair[0].toDouble(), pair[1].toDouble());
  }
  if (points.empty()) return std::nullopt;
  return points;
}

}  // namespace

QJsonObject chartJson(const ChartDescription& chart) {
  QJsonArray series;
  for (const ChartSeries& s : chart.series)
    series.append(QJsonObject{
        {"name", s.name}, {"markers", s.markers}, {"points", pointsJson(s.points)}});
  QJsonObject object{{"title", chart.title},
                     {"xTitle", chart.xTitle},
                     {"yTitle", chart.yTitle},
                     {"series", series}};
  // Without a band the key is left out; chartFromJson goes by its presence.
  if (chart.band)
    object["band"] =
        QJsonObject{{"low", chart.band->low}, {"high", chart.band->high}, {"name", chart.band->name}};
  return object;
}

std::optional<ChartDescription> chartFromJson(const QJsonObject& object, std::string* problem) {
  const auto refuse = [&](const std::string& why) {
    *problem = why;
    return std::nullopt;
  };
  ChartDescription chart;
  chart.title = object["title"].toString();
  chart.xTitle = object["xTitle"].toString();
  chart.yTitle = object["yTitle"].toString();
  for (const QJsonValue& value : object["series"].toArray()) {
    const QJsonObject s = value.toObject();
    const auto points = pointsFromJson(s["points"]);
    if (!points) return refuse("a series without points, or with a point that is not a number");
    chart.series.push_back({s["name"].toString(), *points, s["markers"].toBool()});
  }
  if (chart.series.empty()) return refuse("a chart without series");
  if (object.contains("band")) {
    const QJsonObject band = object["band"].toObject();
    // Equal limits pass.
    if (!finite(band["low"]) || !finite(band["high"]) ||
        band["low"].toDouble() > band["high"].toDouble())
      return refuse("a band whose limits are not numbers in order");
    chart.band = ChartBand{band["low"].toDouble(), band["high"].toDouble(),
                           band["name"].toString()};
  }
  return chart;
}

}  // namespace bellmor::plot
