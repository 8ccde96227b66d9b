// calibrate: the clock calibration procedure run automatically against the simulated board's
// frequency meter, with each range's error at 400 kHz before and after; the new bytes are stored
// only when asked.
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <iostream>
#include <vector>

#include "bellmor_board_facts.h"
#include "bellmor_common.h"
#include "board_numbers.h"
#include "calibration_bytes.h"
#include "calibration_writes.h"
#include "clock_calibration.h"
#include "library_diagnostics.h"
#include "output.h"
#include "simulated_machine.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using config::CalibrationBytes;
using config::calibrationErrorPercent;
using config::RangeCalibration;
using config::RangeTrim;

// The pair as the table shows it, coarse first: 128 and 40 give "128 : 40".
std::string codes(const RangeTrim& trim) {
  return std::to_string(trim.coarse) + " : " + std::to_string(trim.fine);
}

// A number's text has a sign only when it is negative, so the plus is added here to make the
// direction of the error plain; zero gets a plus too.
std::string percent(double hertz) {
  const double error = calibrationErrorPercent(hertz);
  return (error >= 0 ? "+" : "") + fixed(error, 3) + " %";
}

void printResults(const std::vector<RangeCalibration>& results) {
  TextTable table({"Clock", "Range", "Test point", "Before", "Before (Hz)", "Error", "After",
                   "After (Hz)", "Error"},
                  {false, false, false, true, true, true, true, true, true});
  for (const RangeCalibration& r : results)
    table.addRow({bellmor_clock_source_text(r.clock), r.r2 ? "R2" : "R1",
                  bellmor_clock_test_point(r.clock), codes(r.before), fixed(r.before.hertz, 1),
                  percent(r.before.hertz), codes(r.after), fixed(r.after.hertz, 1),
                  percent(r.after.hertz)});
  table.print(std::cout);
}

QJsonObject trimJson(const RangeTrim& trim) {
  return {{"coarse", trim.coarse},
          {"fine", trim.fine},
          {"frequency", trim.hertz},
          {"errorPercent", calibrationErrorPercent(trim.hertz)}};
}

QJsonObject resultsJson(const std::vector<RangeCalibration>& results, const CalibrationBytes& bytes,
                        bool stored) {
  QJsonArray ranges, calibration;
  // Results count the clocks from 0, while the output counts them from 1 as the --clock option
  // does.
  for (const RangeCalibration& r : results)
    ranges.append(QJsonObject{{"clock", r.clock + 1},
                              {"range", r.r2 ? "R2" : "R1"},
                              {"before", trimJson(r.before)},
                              {"after", trimJson(r.after)}});
  // Each byte goes in as a number, in address order. The list is the whole set, also when a single
  // clock was calibrated.
  for (uint8_t b : bytes) calibration.append(b);
  return {{"ranges", ranges}, {"bytes", calibration}, {"stored", stored}};
}

}  // namespace

int runCalibrate(Arguments& arguments) {
  const Command& command = commandNamed("calibrate");
  const bool json = arguments.takeFlag("--json");
  const bool store = arguments.takeFlag("--store");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  const auto clockText = arguments.takeOption("--clock");
  if (const int status = checkRest(command, arguments, 0, 0)) return status;
  // Clock indexes from 0, both ends included. Without --clock all four are calibrated; "--clock 2"
  // makes both ends 1.
  int first = 0, last = 3;
  if (clockText) {
    const auto clock = parseInteger(*clockText);
    if (!clock || *clock < 1 || *clock > 4)
      return usageError(command, "--clock wants an internal clock 1..4");
    first = last = static_cast<int>(*clock) - 1;
  }
  const int boardNumber = board.value_or(1);
  // Asked before the board is touched: a board without a readable meter is refused before its
  // bytes are read or a calibration resets it.
  if (const auto reason = noMeterReason(boardNumber)) return fail(kFailure, *reason);

  // The starting point of the calibration. The whole set is read first because a store writes the
  // whole set back, including the bytes of clocks that were not chosen.
  CalibrationBytes bytes{};
  int failedAddress = -1;
  // The call sits in a lambda so that the diagnostics object lives just as long as the call. The
  // result code is zero on success and is negated for the message function.
  if (const int read = [&] {
        const DiagnosticsToStandardError diagnostics;
        return config::readCalibrationBytes(boardNumber, bytes, &failedAddress);
      }())
    return fail(kFailure, boardResultMessage(-read, boardNumber));

  // Same scoping as above: library diagnostics are redirected during the calibration and no longer
  // when the results are printed.
  const config::ClocksCalibration calibration = [&] {
    const DiagnosticsToStandardError diagnostics;
    // The two callbacks tie the procedure to this program: the first supplies the meter reading of
    // a clock, the second announces the range that is being worked on. Progress goes to standard
    // error, so redirected standard output holds results only.
    return config::calibrateClocks(
        boardNumber, first, last, bytes,
        [&](int clock) { return simulatedMeterReading(boardNumber, clock); },
        [&](int clock, bool r2) {
          // Each range takes a second or so of board transfers: tell a person at a terminal.
          if (!json && isatty(STDERR_FILENO))
            std::cerr << "Calibrating Internal Clock " << clock + 1 << (r2 ? " R2" : " R1")
                      << "...\n";
        });
  }();
  // Both failure checks come before the bytes are taken over, so a calibration that broke off is
  // neither stored nor shown as a result.
  if (calibration.result != 0)
    return fail(kFailure, boardResultMessage(-calibration.result, boardNumber));
  if (calibration.meterFailed)
    return fail(kFailure, "board " + std::to_string(boardNumber) + ": the meter could not be read");
  const std::vector<RangeCalibration>& results = calibration.ranges;
  // From here on bytes holds the new values, which both the store and the JSON output use.
  bytes = calibration.bytes;

  // The write comes before any output, so "stored" is reported only after it succeeded. The
  // readings go into the note and so reach the history along with the bytes.
  if (store) {
    const config::CalibrationNote note =
        config::calibrationNote("bellmor calibrate --store", results);
    if (const int status = writeCalibration(boardNumber, bytes, note)) return status;
  }
  if (json) {
    printJson(resultsJson(results, bytes, store));
    return kSuccess;
  }
  printResults(results);
  std::cout << "\n"
            << (store ? "Stored the calibration bytes; the board uses them from its next open."
                      : "Not stored: --store keeps these values; the board goes on using its "
                        "stored calibration.")
            << "\nCalibrating reset the board: apply a setting to program it again.\n";
  return kSuccess;
}

}  // namespace bellmor::tool
