// How the program reaches the board: the table of board library calls for applying a setting and
// for the clock calibration, and the simulated frequency meter. Tests replace either.
#pragma once

#include <functional>
#include <optional>

#include "board_calls.h"

namespace bellmor::dunmore {

// What a frequency meter reads at internal clock `clock`'s (0..3) test point of the first board
// when that board is simulated; none for a real board or no board.
using MeterReader = std::function<std::optional<double>(int clock)>;

struct BoardAccess {
  const config::BoardCalls* calls = &config::bellmorBoardCalls();
  MeterReader meter;
};

// The board library and the meter of the simulated machine.
BoardAccess BellmorBoardAccess();

}  // namespace bellmor::dunmore
