/*
 * Gives the subcommands access to the simulated machine: reading a board's whole state, reading
 * its clock meter, and explaining why a meter can't be read. Reading a board first checks that the
 * libraries use the simulator's back end, then that the simulator is present, and only then looks
 * at the machine. Some functions report a failure themselves and return a status, while others
 * return an empty optional or a reason and leave the reporting to the caller.
 */
#include "simulated_machine.h"

#include "board_backend.h"
#include "command.h"

namespace bellmor::tool {

std::string pciLocationText(const sim::PciLocation& at) {
  return std::to_string(at.bus) + ":" + std::to_string(at.slot) + "." + std::to_string(at.function);
}

namespace {

// Why the boards are none of the simulated machine's: the libraries drive the cards of another
// driver back end. None while the simulator serves them.
std::optional<std::string> otherBackendReason() {
  const std::string backend = config::boardBackend();
  // An empty result means the simulator is in use; callers treat any text as a reason to stop.
  if (backend == sim::frontend::kBackendName) return std::nullopt;
  return "the libraries use the '" + backend + "' driver back end, not the simulated machine";
}

}  // namespace

const sim::frontend::FrontEnd* simulatorOrReport() {
  const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
  if (simulator == nullptr) fail(kFailure, "the simulated machine is not installed");
  return simulator;
}

int readSimulatedBoard(int boardNumber, sim::frontend::BoardView& board) {
  // A real card offers no read-back of its words and pots, and the simulated machine's board is
  // none of the cards the libraries drive.
  if (const auto reason = otherBackendReason())
    return fail(kFailure, "board " + std::to_string(boardNumber) + " is not simulated: " + *reason +
                              "; a real card offers no read-back of its setting");
  const sim::frontend::FrontEnd* simulator = simulatorOrReport();
  if (simulator == nullptr) return kFailure;
  const sim::frontend::MachineView machine = simulator->readMachine();
  // Checked before the board list, so an unreadable machine is reported with its own problem and
  // not as one without cards.
  if (!machine.usable) return fail(kFailure, machine.problem);
  if (machine.boards.empty()) return fail(kFailure, "the simulated machine has no Bellmor card");
  // With two boards, 1 and 2 are accepted while 0 and 3 are refused. The lower bound is tested
  // first, so the cast to size_t never sees a negative number.
  if (boardNumber < 1 || static_cast<size_t>(boardNumber) > machine.boards.size())
    return fail(kFailure, "no simulated board " + std::to_string(boardNumber) +
                              " (the machine has " + std::to_string(machine.boards.size()) + ")");
  // Board numbers start at 1 and the list at 0, so board 2 is element 1.
  board = machine.boards[static_cast<size_t>(boardNumber - 1)];
  return kSuccess;
}

std::optional<double> simulatedMeterReading(int boardNumber, int clock) {
  const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
  // Reports nothing, unlike simulatorOrReport, so it can be used as a probe. A negative clock is
  // refused here because the cast below would turn it into a large index.
  if (simulator == nullptr || clock < 0) return std::nullopt;
  return simulator->meterReading(boardNumber, static_cast<unsigned>(clock));
}

std::optional<std::string> noMeterReason(int boardNumber) {
  const std::string board = "board " + std::to_string(boardNumber);
  if (const auto reason = otherBackendReason())
    return board + " has no frequency meter that the tool can read: " + *reason +
           "; calibrate a real board with the configuration program";
  // Clock 0 is read only to see whether the board answers; its value is dropped.
  if (!simulatedMeterReading(boardNumber, 0))
    return board +
           " has no frequency meter that the tool can read: the simulated machine has "
           "no such board (bellmor cards list shows its boards)";
  return std::nullopt;
}

}  // namespace bellmor::tool
