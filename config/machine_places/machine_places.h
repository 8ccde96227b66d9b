// The board places (board_places.h) of the machine that the libraries drive: the simulated
// machine's state folder and its front-end view while the simulated back end answers, the real
// machine's places otherwise. Front ends install them once at start.
#pragma once

#include <optional>

#include "board_places.h"
#include "platform/kpci.h"
#include "sim/frontend_view.h"

namespace bellmor::machine {

// Installs machinePlaces() for the process.
void installMachinePlaces();

config::BoardPlaces machinePlaces();

// The state of a simulated board as its front-end view shows it.
config::BoardState boardState(const sim::frontend::BoardView& board);

// The board's cards as the process's driver back end finds them (its answer to the kernel PCI
// driver's scan, in scan order); none when no driver answers.
std::optional<KpciScan> scanBoards();

}  // namespace bellmor::machine
