#include "simulated_machine.h"

#include "command.h"

namespace bellmor::tool {

std::string PciLocationText(const sim::PciLocation& at) {
  return std::to_string(at.bus) + ":" + std::to_string(at.slot) + "." + std::to_string(at.function);
}

int ReadSimulatedBoard(int boardNumber, sim::frontend::BoardView& board) {
  const sim::frontend::MachineView machine = sim::frontend::readMachine();
  if (!machine.usable) return Fail(kFailure, machine.problem);
  if (machine.boards.empty()) return Fail(kFailure, "the simulated machine has no Bellmor card");
  if (boardNumber < 1 || static_cast<size_t>(boardNumber) > machine.boards.size())
    return Fail(kFailure, "no simulated board " + std::to_string(boardNumber) +
                              " (the machine has " + std::to_string(machine.boards.size()) + ")");
  board = machine.boards[static_cast<size_t>(boardNumber - 1)];
  return kSuccess;
}

}  // namespace bellmor::tool
