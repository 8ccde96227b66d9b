// Writing a board's calibration bytes from the tool: every write goes through the settings core,
// which keeps the calibration history, and a failure is reported the same way by every command.
#pragma once

#include <string>

#include "calibration_bytes.h"

namespace bellmor::tool {

// Writes the bytes to board `boardNumber` (from 1) as `program` with the readings behind them;
// returns kSuccess, or kFailure after reporting what failed and what was written.
int writeCalibration(int boardNumber, const config::CalibrationBytes& bytes,
                     const config::CalibrationNote& note);

}  // namespace bellmor::tool
