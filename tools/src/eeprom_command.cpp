// eeprom read / eeprom write: the sixteen calibration bytes of a board, with the same open,
// transfer and close steps as the clock calibration dialog.
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "board_numbers.h"
#include "calibration_bytes.h"
#include "library_diagnostics.h"
#include "output.h"
#include "sim/bellmor/clock_model.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using config::CalibrationBytes;
using config::EffectiveCalibrationValue;
using config::kCalibrationByteCount;

void PrintCalibration(const CalibrationBytes& bytes) {
  TextTable table({"Clock", "Range", "Test point", "Coarse", "Fine", "Stored bytes"},
                  {false, false, false, true, true, false});
  for (int a = 0; a < kCalibrationByteCount; a += 2) {
    const int clock = a / 4;
    table.AddRow({"Internal Clock " + std::to_string(clock + 1), (a % 4 == 0) ? "R1" : "R2",
                  sim::bellmor::clockTestPoint(static_cast<unsigned>(clock)),
                  std::to_string(EffectiveCalibrationValue(a, bytes[a])),
                  std::to_string(EffectiveCalibrationValue(a + 1, bytes[a + 1])),
                  std::to_string(bytes[a]) + " " + std::to_string(bytes[a + 1])});
  }
  table.Print(std::cout);
}

// Reports a failed transfer: the board that could not be opened, or the failing address.
int TransferFailed(int result, int boardNumber, int failedAddress, const char* afterAddress) {
  if (failedAddress < 0) return Fail(kFailure, BoardResultMessage(-result, boardNumber));
  return Fail(kFailure, ResultMessage(-result) + " at address " + std::to_string(failedAddress) +
                            afterAddress);
}

int ReadCalibration(Arguments& arguments) {
  const Command& command = CommandNamed("eeprom");
  const bool json = arguments.TakeFlag("--json");
  std::optional<int> board;
  if (const int status = TakeBoardNumber(command, arguments, board)) return status;
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  CalibrationBytes bytes{};
  int failedAddress = -1;
  const int result = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::ReadCalibrationBytes(board.value_or(1), bytes, &failedAddress);
  }();
  if (result != 0) return TransferFailed(result, board.value_or(1), failedAddress, "");
  if (json) {
    QJsonArray stored, effective;
    for (int a = 0; a < kCalibrationByteCount; ++a) {
      stored.append(bytes[a]);
      effective.append(EffectiveCalibrationValue(a, bytes[a]));
    }
    PrintJson({{"bytes", stored}, {"values", effective}});
  } else {
    PrintCalibration(bytes);
  }
  return kSuccess;
}

int WriteCalibration(Arguments& arguments) {
  const Command& command = CommandNamed("eeprom");
  std::optional<int> board;
  if (const int status = TakeBoardNumber(command, arguments, board)) return status;
  if (const int status = CheckRest(command, arguments, 1, SIZE_MAX)) return status;
  const size_t given = arguments.Rest().size() - 1;
  if (given != kCalibrationByteCount)
    return UsageError(command,
                      "write wants the sixteen bytes V0 ... V15, not " + std::to_string(given));
  CalibrationBytes bytes{};
  for (int a = 0; a < kCalibrationByteCount; ++a) {
    const std::string& word = arguments.Rest()[1 + a];
    const auto value = ParseInteger(word);
    if (!value || *value < 0 || *value > 255)
      return UsageError(command,
                        "value " + std::to_string(a) + " ('" + word + "') is not a byte 0..255");
    bytes[a] = static_cast<uint8_t>(*value);
  }
  int failedAddress = -1;
  const int result = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::WriteCalibrationBytes(board.value_or(1), bytes, &failedAddress);
  }();
  if (result != 0)
    return TransferFailed(result, board.value_or(1), failedAddress,
                          " (addresses before it were written)");
  std::cout << "Wrote the sixteen calibration bytes; the board uses them from its next open.\n";
  return kSuccess;
}

}  // namespace

int RunEeprom(Arguments& arguments) {
  return RunAction(CommandNamed("eeprom"), arguments,
                   {{"read", ReadCalibration}, {"write", WriteCalibration}});
}

}  // namespace bellmor::tool
