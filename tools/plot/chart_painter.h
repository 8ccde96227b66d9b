// Draws a chart as PNG and SVG: a logarithmic frequency axis across with ticks at each decade
// ("1 Hz" ... "1 MHz") and fainter lines between, an error axis up whose range follows the data,
// the band shaded where it falls, each series a line (measured ones with a dot at each point),
// the legend below. Needs a QGuiApplication for the fonts.
#pragma once

#include <QByteArray>

#include "chart_data.h"

namespace bellmor::plot {

QByteArray chartPng(const ChartDescription& chart);
QByteArray chartSvg(const ChartDescription& chart);

}  // namespace bellmor::plot
