// The simulated machine as the tool's subcommands look at it, through the simulator's read-only
// front-end view.
#pragma once

#include <optional>
#include <string>

#include "sim/frontend_view.h"

namespace bellmor::tool {

// "bus:slot.function".
std::string pciLocationText(const sim::PciLocation& at);

// The simulated board `boardNumber` (from 1) of the machine the drivers serve. Returns kFailure
// after reporting an unreadable machine, one without Bellmor cards or without that board, else
// kSuccess with `board` filled.
int readSimulatedBoard(int boardNumber, sim::frontend::BoardView& board);

// Why the tool cannot read a frequency meter at the clocks of board `boardNumber`: the
// libraries drive a real card (another driver back end than the simulator), or the simulated
// machine has no such board. None when it can.
std::optional<std::string> noMeterReason(int boardNumber);

}  // namespace bellmor::tool
