// Clock calibration on a board, through the board-call table (board_calls.h): setting one clock's
// pots to raw codes so that a meter can measure it, and the sixteen calibration bytes in the
// board's EEPROM (addresses 0..15, four per internal clock: R1 coarse, R1 fine, R2 coarse, R2
// fine), moved as one transfer: open the board for I2C, read or write the bytes in address
// order, close it. The board library uses new bytes from its next open of the board. The tool,
// the Python module and the calibration dialog all calibrate through these functions, and
// writeCalibrationBytes is the only way this software writes the bytes: it keeps the
// calibration history (calibration_history.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bellmor_board_facts.h"
#include "board_calls.h"
#include "calibration_history.h"

namespace bellmor::config {

inline constexpr int kCalibrationByteCount = BELLMOR_CALIBRATION_BYTE_COUNT;
using CalibrationBytes = CalibrationByteArray;

// What a read does at an address that fails: stop the transfer there and keep `bytes` as they
// were (the tool and scripts report the failure), or go on with the next address and keep that
// address's byte as it was (the calibration dialog, which does not examine its reads).
enum class FailedRead { Stops, IsSkipped };

// Returns 0 or the first failing result code; `*failedAddress` (when not null) is then the
// address that failed, or -1 when the board could not be opened. `boardNumber` counts from 1.
int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress = nullptr,
                         const BoardCalls& calls = bellmorBoardCalls(),
                         FailedRead failedRead = FailedRead::Stops);

// Who writes and from what: the program ("bellmor eeprom write"), the meter readings behind the
// new bytes where known, and the history entry whose bytes a restore writes back.
struct CalibrationNote {
  std::string program;
  std::vector<MeterReading> readings;
  std::optional<int> restoredFrom;
};

struct CalibrationWrite {
  int result = 0;          // 0 or the first failing result code
  int failedAddress = -1;  // the address that failed; -1 when the board could not be opened
  // Not empty when the history could not be kept: nothing was written to the board.
  std::string historyProblem;
  int historyId = 0;  // the history entry of this write
};

// Opens the board for I2C, reads the bytes it holds, appends the history entry (before and after),
// writes the sixteen bytes in address order stopping at the first failure (the addresses before
// it stay written), closes the board and appends the outcome.
CalibrationWrite writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes,
                                       const CalibrationNote& note,
                                       const BoardCalls& calls = bellmorBoardCalls());

// One calibration step: open the board (which resets it), send R1, R2 and the fine R3 code to
// internal clock `clock` (0..3) with both range outputs off, close the board. Returns 0 or the
// first failing result code.
int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine,
                   const BoardCalls& calls = bellmorBoardCalls());

}  // namespace bellmor::config
