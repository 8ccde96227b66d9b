#include "machine_places.h"

#include "board_backend.h"

namespace bellmor::machine {
namespace {

namespace sf = sim::frontend;

bool simulated() {
  return config::boardBackend() == sf::kBackendName;
}

// The simulated machine as its front-end view shows it; none when the simulator is not there.
std::optional<sf::MachineView> simulatedMachine() {
  const sf::FrontEnd* simulator = sf::frontEnd();
  if (!simulator) return std::nullopt;
  return simulator->readMachine();
}

// Board N of the simulated machine; none when the machine cannot be read or lacks it.
std::optional<sf::BoardView> simulatedBoard(int boardNumber) {
  const auto found = simulatedMachine();
  if (!found) return std::nullopt;
  const sf::MachineView& machine = *found;
  if (!machine.usable || boardNumber < 1 ||
      static_cast<size_t>(boardNumber) > machine.boards.size())
    return std::nullopt;
  return machine.boards[static_cast<size_t>(boardNumber - 1)];
}

}  // namespace

config::BoardState boardState(const sf::BoardView& board) {
  config::BoardState state;
  state.gainWord = board.words.gain;
  state.switchWord = board.words.switches;
  state.filterPacerWord = board.words.filterPacer;
  for (size_t k = 0; k < state.clocks.size(); ++k) {
    const auto& pots = board.clocks[k].pots;
    state.clocks[k] = {pots.r1, pots.r2, pots.r3, pots.x200, pots.divide10, pots.divide100};
  }
  return state;
}

namespace {

std::string locationText(const sim::PciLocation& at) {
  return std::to_string(at.bus) + ":" + std::to_string(at.slot) + "." + std::to_string(at.function);
}

}  // namespace

config::BoardPlaces machinePlaces() {
  const config::BoardPlaces real = config::realMachinePlaces();
  config::BoardPlaces places;
  places.applyRecordFile = [real](int boardNumber) -> std::string {
    if (!simulated()) return real.applyRecordFile(boardNumber);
    const auto board = simulatedBoard(boardNumber);
    return board ? board->applyRecordFile.string() : std::string();
  };
  places.readState = [real](int boardNumber) -> std::optional<config::BoardState> {
    if (!simulated()) return real.readState(boardNumber);
    const auto board = simulatedBoard(boardNumber);
    if (!board) return std::nullopt;
    return boardState(*board);
  };
  places.calibrationHistoryFile = [real]() -> std::string {
    if (!simulated()) return real.calibrationHistoryFile();
    const auto machine = simulatedMachine();
    return machine && machine->usable ? machine->calibrationHistoryFile.string() : std::string();
  };
  places.cardName = [real](int boardNumber) -> std::string {
    if (!simulated()) return real.cardName(boardNumber);
    const auto board = simulatedBoard(boardNumber);
    return board ? "simulated card at PCI " + locationText(board->location)
                 : "simulated board " + std::to_string(boardNumber);
  };
  return places;
}

void installMachinePlaces() {
  config::installBoardPlaces(machinePlaces());
}

}  // namespace bellmor::machine
