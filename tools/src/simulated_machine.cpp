#include "simulated_machine.h"

#include "board_backend.h"
#include "command.h"

namespace bellmor::tool {

std::string pciLocationText(const sim::PciLocation& at) {
  return std::to_string(at.bus) + ":" + std::to_string(at.slot) + "." + std::to_string(at.function);
}

const sim::frontend::FrontEnd* simulatorOrReport() {
  const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
  if (simulator == nullptr) fail(kFailure, "the simulated machine is not installed");
  return simulator;
}

int readSimulatedBoard(int boardNumber, sim::frontend::BoardView& board) {
  const sim::frontend::FrontEnd* simulator = simulatorOrReport();
  if (simulator == nullptr) return kFailure;
  const sim::frontend::MachineView machine = simulator->readMachine();
  if (!machine.usable) return fail(kFailure, machine.problem);
  if (machine.boards.empty()) return fail(kFailure, "the simulated machine has no Bellmor card");
  if (boardNumber < 1 || static_cast<size_t>(boardNumber) > machine.boards.size())
    return fail(kFailure, "no simulated board " + std::to_string(boardNumber) +
                              " (the machine has " + std::to_string(machine.boards.size()) + ")");
  board = machine.boards[static_cast<size_t>(boardNumber - 1)];
  return kSuccess;
}

std::optional<double> simulatedMeterReading(int boardNumber, int clock) {
  const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
  if (simulator == nullptr || clock < 0) return std::nullopt;
  return simulator->meterReading(boardNumber, static_cast<unsigned>(clock));
}

std::optional<std::string> noMeterReason(int boardNumber) {
  const std::string board = "board " + std::to_string(boardNumber);
  const std::string backend = config::boardBackend();
  if (backend != sim::frontend::kBackendName)
    return board + " has no frequency meter that the tool can read: the libraries use the '" +
           backend +
           "' driver back end, not the simulated machine; calibrate a real board with "
           "the configuration program";
  if (!simulatedMeterReading(boardNumber, 0))
    return board +
           " has no frequency meter that the tool can read: the simulated machine has "
           "no such board (bellmor cards list shows its boards)";
  return std::nullopt;
}

}  // namespace bellmor::tool
