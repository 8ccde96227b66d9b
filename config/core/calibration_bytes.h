// Clock calibration on a board, through the board-call table (board_calls.h): setting one clock's
// pots to raw codes so that a meter can measure it, and the sixteen calibration bytes in the
// board's EEPROM (addresses 0..15, four per internal clock: R1 coarse, R1 fine, R2 coarse, R2
// fine), moved as one transfer: open the board for I2C, read or write the bytes in address order,
// close it. The board library uses new bytes from its next open of the board. The tool, the
// Python module and the calibration dialog all calibrate through these functions.
#pragma once

#include <array>
#include <cstdint>

#include "bellmor_board_facts.h"
#include "board_calls.h"

namespace bellmor::config {

inline constexpr int kCalibrationByteCount = BELLMOR_CALIBRATION_BYTE_COUNT;
using CalibrationBytes = std::array<uint8_t, kCalibrationByteCount>;

// What a read does at an address that fails: stop the transfer there and keep `bytes` as they
// were (the tool and scripts report the failure), or go on with the next address and keep that
// address's byte as it was (the calibration dialog, which does not examine its reads).
enum class FailedRead { Stops, IsSkipped };

// Both return 0 or the first failing result code; `*failedAddress` (when not null) is then the
// address that failed, or -1 when the board could not be opened. A failed write leaves the
// addresses before the failing one written. `boardNumber` counts from 1.
int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress = nullptr,
                         const BoardCalls& calls = bellmorBoardCalls(),
                         FailedRead failedRead = FailedRead::Stops);
int writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes,
                          int* failedAddress = nullptr,
                          const BoardCalls& calls = bellmorBoardCalls());

// One calibration step: open the board (which resets it), send R1, R2 and the fine R3 code to
// internal clock `clock` (0..3) with both range outputs off, close the board. Returns 0 or the
// first failing result code.
int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine,
                   const BoardCalls& calls = bellmorBoardCalls());

}  // namespace bellmor::config
