// How the program reaches the board: the board library calls for applying a setting and for the
// clock calibration, and the simulated frequency meter. Tests replace any of them.
#pragma once

#include <functional>
#include <optional>

#include "board_calls.h"
#include "calibration_calls.h"

namespace bellmor::dunmore {

using config::CalibrationCalls;

// What a frequency meter reads at internal clock `clock`'s (0..3) test point of the first board
// when that board is simulated; none for a real board or no board.
using MeterReader = std::function<std::optional<double>(int clock)>;

struct BoardAccess {
  const config::BoardCalls* apply = &config::bellmorBoardCalls();
  const CalibrationCalls* calibration = &config::bellmorCalibrationCalls();
  MeterReader meter;
};

// The board library and the meter of the simulated machine.
BoardAccess BellmorBoardAccess();

}  // namespace bellmor::dunmore
