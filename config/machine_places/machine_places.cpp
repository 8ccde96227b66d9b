/*
 * Answers each question about a board's places from either the real machine or the simulated one.
 * machinePlaces() builds four callbacks, and each asks simulated() when it runs, not when it is
 * installed. On the simulated side they go through simulatedMachine() or simulatedBoard(), which
 * read the view anew for each call; a missing board becomes an empty path, no state or a fallback
 * name. scanBoards() stands apart and asks the driver directly.
 */
#include "machine_places.h"

#include "bellmor.h"
#include "board_backend.h"
#include "platform/device.h"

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
  // Board numbers start at 1. With two boards, 1 and 2 give the indexes 0 and 1, while 0 and 3
  // give none. The lower bound is needed because 0 would pass the size check and then index far
  // outside the list.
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
    // The values are matched by position, so their order must follow the fields of the state's
    // clock entry.
    state.clocks[k] = {pots.r1, pots.r2, pots.r3, pots.x200, pots.divide10, pots.divide100};
  }
  return state;
}

namespace {

// Bus 3, slot 0, function 1 gives "3:0.1", in decimal.
std::string locationText(const sim::PciLocation& at) {
  return std::to_string(at.bus) + ":" + std::to_string(at.slot) + "." + std::to_string(at.function);
}

}  // namespace

config::BoardPlaces machinePlaces() {
  // The callbacks below hold their own copies of this, so they stay valid after the function
  // returns.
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
    // This path belongs to the whole machine, so no board number is involved and the usable check
    // that simulatedBoard() makes has to be made here.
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

std::optional<KpciScan> scanBoards() {
  const PLATFORM_HANDLE driver = platform_open_device(
      KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ, PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE,
      PLATFORM_OPEN_EXISTING, PLATFORM_FLAG_OVERLAPPED);
  if (driver == PLATFORM_INVALID_HANDLE) return std::nullopt;
  KpciScan scan{};
  scan.vendor_id = BELLMOR_VENDOR_ID;
  scan.device_id = BELLMOR_DEVICE_ID;
  // Starts as unset, so that a request which returns without writing a status is not taken for a
  // success.
  uint32_t status = KPCI_STATUS_UNSET;
  uint32_t returned = 0;
  // The scan goes in with the two ids and is also where the found cards come back; the output
  // buffer carries only the status.
  const int answered = platform_device_io_control(driver, KPCI_REQUEST_PCI_SCAN, &scan, sizeof scan,
                                                  &status, sizeof status, &returned);
  // Closed before the result is judged, so both returns below leave no handle open.
  platform_close_device(driver);
  if (answered == 0 || status != KPCI_STATUS_SUCCESS) return std::nullopt;
  return scan;
}

}  // namespace bellmor::machine
