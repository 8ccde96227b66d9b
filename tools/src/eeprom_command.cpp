// eeprom read / eeprom write: the sixteen calibration bytes of a board, with the same open,
// transfer and close steps as the clock calibration dialog.
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "bellmor_board_facts.h"
#include "bellmor_common.h"
#include "board_numbers.h"
#include "calibration_bytes.h"
#include "calibration_writes.h"
#include "library_diagnostics.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using config::CalibrationBytes;
using config::kCalibrationByteCount;

// Walks the bytes in pairs, one table row per pair: the even address is the coarse value and the
// odd one after it the fine value. Four addresses make a clock, so a = 6 gives clock 6 / 4 = 1
// and, as 6 % 4 is 2, its R2 row from bytes 6 and 7. The last column shows the bytes as stored,
// beside the values worked out from them.
void printCalibration(const CalibrationBytes& bytes) {
  TextTable table({"Clock", "Range", "Test point", "Coarse", "Fine", "Stored bytes"},
                  {false, false, false, true, true, false});
  for (int a = 0; a < kCalibrationByteCount; a += 2) {
    const int clock = a / 4;
    table.addRow({bellmor_clock_source_text(clock), (a % 4 == 0) ? "R1" : "R2",
                  bellmor_clock_test_point(clock),
                  std::to_string(bellmor_calibration_value(a, bytes[a])),
                  std::to_string(bellmor_calibration_value(a + 1, bytes[a + 1])),
                  std::to_string(bytes[a]) + " " + std::to_string(bytes[a + 1])});
  }
  table.print(std::cout);
}

// Reports a failed read: the board that could not be opened, or the failing address.
int readFailed(int result, int boardNumber, int failedAddress) {
  // The caller starts the address at -1, so a negative one here means that no single byte was at
  // fault. The message functions take the result with its sign turned.
  if (failedAddress < 0) return fail(kFailure, boardResultMessage(-result, boardNumber));
  return fail(kFailure, resultMessage(-result) + " at address " + std::to_string(failedAddress));
}

}  // namespace

int runEepromRead(Arguments& arguments) {
  const Command& command = commandNamed("eeprom");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  CalibrationBytes bytes{};
  int failedAddress = -1;
  // The guard lives only inside the lambda, so standard output is back in place before the table
  // or JSON is printed.
  const int result = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::readCalibrationBytes(board.value_or(1), bytes, &failedAddress);
  }();
  if (result != 0) return readFailed(result, board.value_or(1), failedAddress);
  if (json) {
    QJsonArray stored, effective;
    for (int a = 0; a < kCalibrationByteCount; ++a) {
      stored.append(bytes[a]);
      effective.append(bellmor_calibration_value(a, bytes[a]));
    }
    printJson({{"bytes", stored}, {"values", effective}});
  } else {
    printCalibration(bytes);
  }
  return kSuccess;
}

int runEepromWrite(Arguments& arguments) {
  const Command& command = commandNamed("eeprom");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, SIZE_MAX)) return status;
  // The word before the values is counted in rest() too. checkRest has asked for at least one
  // word, so the subtraction cannot wrap below zero; its open upper limit leaves a wrong count to
  // the message below.
  const size_t given = arguments.rest().size() - 1;
  if (given != kCalibrationByteCount)
    return usageError(command,
                      "write wants the sixteen bytes V0 ... V15, not " + std::to_string(given));
  CalibrationBytes bytes{};
  // All sixteen words are checked before writeCalibration is called, so a bad last value still
  // leaves the board as it was.
  for (int a = 0; a < kCalibrationByteCount; ++a) {
    const std::string& word = arguments.rest()[1 + a];
    const auto value = parseInteger(word);
    if (!value || *value < 0 || *value > 255)
      return usageError(command,
                        "value " + std::to_string(a) + " ('" + word + "') is not a byte 0..255");
    bytes[a] = static_cast<uint8_t>(*value);
  }
  if (const int status =
          writeCalibration(board.value_or(1), bytes, {"bellmor eeprom write", {}, std::nullopt}))
    return status;
  std::cout << "Wrote the sixteen calibration bytes (kept in the calibration history); the board "
               "uses them from its next open.\n";
  return kSuccess;
}

}  // namespace bellmor::tool
