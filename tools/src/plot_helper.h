// The drawing helper bellmor-plot, run only when a plot is drawn: the tool hands it a chart and
// writes the PNG and SVG that come back, through the same safe writes as settings files.
#pragma once

#include <string>

#include "chart_data.h"

namespace bellmor::tool {

// Writes "<path>.png" and "<path>.svg" of `chart`; false after reporting (once) why not.
bool drawChartFiles(const plot::ChartDescription& chart, const std::string& path);

}  // namespace bellmor::tool
