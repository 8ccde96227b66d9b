/*
 * Turns a ChartDescription into one Qt chart and saves it as a PNG and an SVG. The data go first
 * to buildChart, which makes the axes, adds a line per series and scales the y axis, then to a
 * view of fixed size that both files are drawn from. The PNG is written first, so it remains when
 * the SVG fails.
 */
#include "charts.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>

namespace bellmor::tool {
namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 650;

QChart* buildChart(const ChartDescription& description) {
  auto* chart = new QChart;
  chart->setTitle(description.title);
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* x = new QLogValueAxis;
  x->setTitleText(description.xTitle);
  x->setBase(10);
  x->setLabelFormat("%.0f");
  x->setMinorTickCount(8);
  auto* y = new QValueAxis;
  y->setTitleText(description.yTitle);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  double lowest = 0, highest = 0;
  for (const ChartSeries& s : description.series) {
    auto* line = new QLineSeries;
    line->setName(s.name);
    for (const QPointF& point : s.points) {
      line->append(point);
      lowest = std::min(lowest, point.y());
      highest = std::max(highest, point.y());
    }
    chart->addSeries(line);
    // Qt attaches an axis only to a series that is already in the same chart, so addSeries must
    // come first.
    line->attachAxis(x);
    line->attachAxis(y);
  }
  // Symmetric around zero, so that above and below the request read alike.
  const double reach = std::max({-lowest, highest, 0.01}) * 1.1;
  // Values from -0.5 to 2 give a reach of 2.2. The floor of 0.01 keeps the range from collapsing
  // when every point is zero.
  y->setRange(-reach, reach);
  y->applyNiceNumbers();
  return chart;
}

}  // namespace

bool writeChart(const ChartDescription& description, const std::string& path,
                std::string* problem) {
  // The view takes ownership of the chart and deletes it on every return.
  QChartView view(buildChart(description));
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(kWidth, kHeight);
  const QString base = QString::fromStdString(path);
  if (!view.grab().save(base + QStringLiteral(".png"))) {
    if (problem) *problem = "cannot write " + path + ".png";
    return false;
  }
  QSvgGenerator svg;
  svg.setFileName(base + QStringLiteral(".svg"));
  svg.setSize(view.size());
  svg.setViewBox(QRect(QPoint(0, 0), view.size()));
  svg.setTitle(description.title);
  QPainter painter;
  if (!painter.begin(&svg)) {
    if (problem) *problem = "cannot write " + path + ".svg";
    return false;
  }
  view.render(&painter);
  painter.end();
  return true;
}

}  // namespace bellmor::tool
