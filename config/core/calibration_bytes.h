// Clock calibration on a board: setting one clock's pots to raw codes so that a meter can
// measure it, and the sixteen calibration bytes in the board's EEPROM (addresses 0..15, four per
// internal clock: R1 coarse, R1 fine, R2 coarse, R2 fine), moved as one transfer: open the board
// for I2C, read or write the bytes in address order, close it. The board library uses new bytes
// from its next open of the board.
#pragma once

#include <array>
#include <cstdint>

#include "bellmor_board_facts.h"

namespace bellmor::config {

inline constexpr int kCalibrationByteCount = BELLMOR_CALIBRATION_BYTE_COUNT;
using CalibrationBytes = std::array<uint8_t, kCalibrationByteCount>;

// Both return 0 or the first failing result code; `*failedAddress` (when not null) is then the
// address that failed, or -1 when the board could not be opened. A failed read leaves `bytes`
// unchanged; a failed write leaves the addresses before the failing one written. `boardNumber`
// counts from 1.
int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress = nullptr);
int writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes,
                          int* failedAddress = nullptr);

// One calibration step: open the board (which resets it), send R1, R2 and the fine R3 code to
// internal clock `clock` (0..3) with both range outputs off, close the board. Returns 0 or the
// first failing result code.
int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine);

}  // namespace bellmor::config
