// The simulated machine as the tool's subcommands look at it, through the simulator's front-end
// calls, which the device layer's back-end seam loads at run time (the tool does not link the
// simulator).
#pragma once

#include <optional>
#include <string>

#include "sim/frontend_view.h"

namespace bellmor::tool {

// "bus:slot.function".
std::string pciLocationText(const sim::PciLocation& at);

// The simulator's front-end calls; null after reporting that the simulator is not installed.
const sim::frontend::FrontEnd* simulatorOrReport();

// The simulated board `boardNumber` (from 1) of the machine the drivers serve. Returns kFailure
// after reporting another driver back end than the simulator, a missing simulator, an unreadable
// machine, one without Bellmor cards or without that board, else kSuccess with `board` filled.
int readSimulatedBoard(int boardNumber, sim::frontend::BoardView& board);

// What the meter reads at `clock`'s test point of simulated board `boardNumber`; none when there
// is no such board or no simulator.
std::optional<double> simulatedMeterReading(int boardNumber, int clock);

// Why the tool cannot read a frequency meter at the clocks of board `boardNumber`: the
// libraries drive a real card (another driver back end than the simulator), or the simulated
// machine has no such board. None when it can.
std::optional<std::string> noMeterReason(int boardNumber);

}  // namespace bellmor::tool
