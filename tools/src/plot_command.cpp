// plot: the clock synthesis accuracy over the whole range, from the board library's test sweep,
// and on a simulated board each clock's measured frequency against the request with the
// calibration in use; as PNG and SVG files that the drawing helper draws.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "bellmor.h"
#include "bellmor_board_facts.h"
#include "board_numbers.h"
#include "calibrated_clock.h"
#include "clock_test_file.h"
#include "library_diagnostics.h"
#include "plot_helper.h"
#include "simulated_machine.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using plot::ChartDescription;
using plot::ChartSeries;

constexpr double kLowestRequest = 5.0;  // where the test sweep starts
constexpr double kHighestRequest = 7000000.0;
constexpr int kMeasuredRequests = 61;
// How far a clock may land from its request: the accuracy that calibration reaches at 400 kHz.
constexpr double kTolerancePercent = 1.0;

plot::ChartBand toleranceBand() {
  return {-kTolerancePercent, kTolerancePercent,
          QStringLiteral("\u00b1%1 % tolerance").arg(kTolerancePercent)};
}

QPointF errorPoint(double requested, double realised) {
  return {requested, (realised / requested - 1.0) * 100.0};
}

// One line of the test file: the requested clock and the frequency that the realised pot
// resistances give with nominal pots.
bool parseSweepLine(const std::string& line, QPointF& point) {
  double tFc, tFclk, tR, tR1, tR2, tR3, aR1, aR2, aR3, err;
  int sR1, sR2, sR3, x200, div;
  if (std::sscanf(line.c_str(),
                  "tFc: %lf tFclk: %lf tR: %lf tR1: %lf tR2: %lf tR3: %lf aR1: %lf aR2: %lf "
                  "aR3: %lf err: %lf sR1: %d sR2: %d sR3: %d 200: %d div: %d",
                  &tFc, &tFclk, &tR, &tR1, &tR2, &tR3, &aR1, &aR2, &aR3, &err, &sR1, &sR2, &sR3,
                  &x200, &div) != 15)
    return false;
  const double ohms = aR1 + aR2 + aR3;
  if (ohms <= 0) return false;
  const int divider = div == 16 ? 10 : div == 8 ? 100 : 1;
  point = errorPoint(x200 != 0 ? tFclk / BELLMOR_X200_FACTOR : tFclk,
                     oscillatorHertz(ohms, divider, x200 != 0));
  return true;
}

// The synthesis accuracy from the test sweep's file, which is made where it belongs (with its
// folder) first; false after reporting.
bool sweepSeries(ChartSeries& series) {
  std::string file;
  if (!prepareClockTestFile(file)) return false;
  const int index = [&] {
    const DiagnosticsToStandardError diagnostics;
    return runClockTestSweep(file);
  }();
  if (index != 0) {
    fail(kFailure, clockTestFailure(index, file));
    return false;
  }
  std::ifstream lines(file);
  QPointF point;
  for (std::string line; std::getline(lines, line);)
    if (parseSweepLine(line, point)) series.points.push_back(point);
  if (series.points.empty()) {
    fail(kFailure, "the clock test file " + file + " holds no sweep lines");
    return false;
  }
  series.name = QStringLiteral("Test sweep: %1 steps, default calibration, nominal pots")
                    .arg(series.points.size());
  return true;
}

// Requests from 5 Hz to 7 MHz, evenly spaced on a logarithmic scale.
double requestedHertz(int step) {
  return kLowestRequest *
         std::pow(kHighestRequest / kLowestRequest, step / double(kMeasuredRequests - 1));
}

// Each clock of the simulated board set to each request in turn and measured at its test point;
// false after reporting.
bool measuredSeries(int boardNumber, std::vector<ChartSeries>& series) {
  series.resize(4);
  for (unsigned k = 0; k < 4; ++k) {
    series[k].name = QStringLiteral("Internal Clock %1 (%2)")
                         .arg(k + 1)
                         .arg(QLatin1String(bellmor_clock_test_point(static_cast<int>(k))));
    series[k].markers = true;
  }
  for (int step = 0; step < kMeasuredRequests; ++step) {
    const float requested = static_cast<float>(requestedHertz(step));
    const int result = [&] {
      const DiagnosticsToStandardError diagnostics;
      const int opened = BELLMOR_OpenBoard(boardNumber - 1);
      if (opened != 0) return opened;
      int sent = 0;
      for (int k = 0; k < 4 && sent == 0; ++k) sent = BELLMOR_ClockFrequency(k, requested);
      const int closed = BELLMOR_CloseBoard(boardNumber - 1);
      return sent != 0 ? sent : closed;
    }();
    if (result != 0) {
      fail(kFailure, boardResultMessage(-result, boardNumber));
      return false;
    }
    sim::frontend::BoardView board;
    if (readSimulatedBoard(boardNumber, board) != kSuccess) return false;
    for (unsigned k = 0; k < 4; ++k)
      series[k].points.push_back(errorPoint(requested, board.clocks[k].hertz));
  }
  return true;
}

bool drawOrReport(const ChartDescription& chart, const std::string& path) {
  if (!drawChartFiles(chart, path)) return false;
  std::cout << "Wrote " << path << ".png and " << path << ".svg\n";
  return true;
}

}  // namespace

int runPlot(Arguments& arguments) {
  const Command& command = commandNamed("plot");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  const std::string prefix = arguments.takeOption("--prefix").value_or("bellmor");
  if (const int status = checkRest(command, arguments, 0, 0)) return status;
  const int boardNumber = board.value_or(1);

  ChartDescription synthesis{
      QStringLiteral("Clock synthesis accuracy over the whole range"),
      QStringLiteral("Requested clock frequency"),
      QStringLiteral("Realised \u2212 requested (% of requested)"),
      {ChartSeries{}},
      toleranceBand()};
  if (!sweepSeries(synthesis.series[0]) || !drawOrReport(synthesis, prefix + "-synthesis"))
    return kFailure;

  if (const auto reason = noMeterReason(boardNumber)) {
    std::cout << "No plot of measured clocks: " << *reason << ".\n";
    return kSuccess;
  }
  ChartDescription measured{
      QStringLiteral("Board %1: measured clock frequencies, with its calibration").arg(boardNumber),
      QStringLiteral("Requested clock frequency"),
      QStringLiteral("Measured \u2212 requested (% of requested)"),
      {},
      toleranceBand()};
  if (!measuredSeries(boardNumber, measured.series) ||
      !drawOrReport(measured, prefix + "-clocks"))
    return kFailure;
  std::cout << "Measuring reset the board: apply a setting to program it again.\n";
  return kSuccess;
}

}  // namespace bellmor::tool
