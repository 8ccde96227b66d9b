// eeprom read / eeprom write: the sixteen calibration bytes of a board, with the same
// open, transfer and close steps as the clock calibration dialog.
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "bellmor.h"
#include "board_numbers.h"
#include "library_diagnostics.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

constexpr int kCalibrationBytes = 16;
constexpr unsigned char kErased = 255;
const char* const kTestPoints[4] = {"TP16", "TP12", "TP13", "TP14"};

// What the board library makes of a stored byte: an erased byte stands for 128 (coarse, even
// addresses) or 0 (fine, odd addresses).
int EffectiveValue(int address, unsigned char stored) {
  if (stored != kErased) return stored;
  return address % 2 == 0 ? 128 : 0;
}

int OpenBoard(int boardNumber) {
  const int opened = BELLMOR_OpenBoard_I2C(boardNumber - 1);
  if (opened != 0) return Fail(kFailure, BoardResultMessage(-opened, boardNumber));
  return kSuccess;
}

void PrintCalibration(const unsigned char (&bytes)[kCalibrationBytes]) {
  TextTable table({"Clock", "Range", "Test point", "Coarse", "Fine", "Stored bytes"},
                  {false, false, false, true, true, false});
  for (int a = 0; a < kCalibrationBytes; a += 2) {
    const int clock = a / 4;
    table.AddRow({"Internal Clock " + std::to_string(clock + 1), (a % 4 == 0) ? "R1" : "R2",
                  kTestPoints[clock], std::to_string(EffectiveValue(a, bytes[a])),
                  std::to_string(EffectiveValue(a + 1, bytes[a + 1])),
                  std::to_string(bytes[a]) + " " + std::to_string(bytes[a + 1])});
  }
  table.Print(std::cout);
}

// Open, sixteen reads, close; the first failure is reported and ends the transfer.
int ReadBytes(int boardNumber, unsigned char (&bytes)[kCalibrationBytes]) {
  const DiagnosticsToStandardError diagnostics;
  if (const int status = OpenBoard(boardNumber)) return status;
  for (int a = 0; a < kCalibrationBytes; ++a) {
    const int read = BELLMOR_EEPROMRead(static_cast<unsigned char>(a), &bytes[a]);
    if (read != 0) {
      BELLMOR_CloseBoard(0);
      return Fail(kFailure, ResultMessage(-read) + " at address " + std::to_string(a));
    }
  }
  BELLMOR_CloseBoard(0);
  return kSuccess;
}

// Open, sixteen writes in address order, close; the addresses before a failing one stay written.
int WriteBytes(int boardNumber, const unsigned char (&bytes)[kCalibrationBytes]) {
  const DiagnosticsToStandardError diagnostics;
  if (const int status = OpenBoard(boardNumber)) return status;
  for (int a = 0; a < kCalibrationBytes; ++a) {
    const int written = BELLMOR_EEPROMWrite(static_cast<unsigned char>(a), bytes[a]);
    if (written != 0) {
      BELLMOR_CloseBoard(0);
      return Fail(kFailure, ResultMessage(-written) + " at address " + std::to_string(a) +
                                " (addresses before it were written)");
    }
  }
  BELLMOR_CloseBoard(0);
  return kSuccess;
}

int ReadCalibration(Arguments& arguments) {
  const Command& command = CommandNamed("eeprom");
  const bool json = arguments.TakeFlag("--json");
  std::optional<int> board;
  if (const int status = TakeBoardNumber(command, arguments, board)) return status;
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  unsigned char bytes[kCalibrationBytes] = {};
  if (const int status = ReadBytes(board.value_or(1), bytes)) return status;
  if (json) {
    QJsonArray stored, effective;
    for (int a = 0; a < kCalibrationBytes; ++a) {
      stored.append(bytes[a]);
      effective.append(EffectiveValue(a, bytes[a]));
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
  if (const int status =
          CheckRest(command, arguments, 1 + kCalibrationBytes, 1 + kCalibrationBytes))
    return status;
  unsigned char bytes[kCalibrationBytes];
  for (int a = 0; a < kCalibrationBytes; ++a) {
    const std::string& word = arguments.Rest()[1 + a];
    const auto value = ParseInteger(word);
    if (!value || *value < 0 || *value > 255)
      return UsageError(command,
                        "value " + std::to_string(a) + " ('" + word + "') is not a byte 0..255");
    bytes[a] = static_cast<unsigned char>(*value);
  }
  if (const int status = WriteBytes(board.value_or(1), bytes)) return status;
  std::cout << "Wrote the sixteen calibration bytes; the board uses them from its next open.\n";
  return kSuccess;
}

}  // namespace

int RunEeprom(Arguments& arguments) {
  return RunAction(CommandNamed("eeprom"), arguments,
                   {{"read", ReadCalibration}, {"write", WriteCalibration}});
}

}  // namespace bellmor::tool
