/*
 * Builds a by-value snapshot of the simulated machine for front ends. A read takes the machine's
 * lock, reloads Bellmor cards from the state folder, then copies their state into views, so
 * changes another program saved there show up. A meter reading takes a whole new snapshot and
 * picks one clock from it.
 */
#include "sim/frontend_view.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "sim/bellmor/bellmor_card.h"
#include "sim/bellmor/bellmor_pci.h"
#include "sim/machine.h"
#include "state_files.h"

namespace sim::frontend {
namespace {

bool isBellmorBoard(const Card& card) {
  // The type check makes the later static_cast valid; a card that merely shares the ids is listed
  // but gets no board view.
  return card.vendorId() == bellmor::kVendorId && card.deviceId() == bellmor::kDeviceId &&
         dynamic_cast<const bellmor::BellmorCard*>(&card) != nullptr;
}

BoardView boardView(bellmor::BellmorCard& card, const std::filesystem::path& stateFolder) {
  BoardView view;
  view.location = card.location();
  view.programmed = card.programmed();
  view.words = card.controlWords();
  view.analog = card.analogView();
  for (unsigned k = 0; k < bellmor::kClocks; ++k)
    view.clocks[k] = {bellmor_clock_test_point(static_cast<int>(k)), card.clockFrequency(k),
                      card.clockPots(k)};
  view.pacerHertz = card.pacerFrequency();
  const auto& eeprom = card.i2c().eeprom().contents();
  std::copy_n(eeprom.begin(), kCalibrationBytes, view.calibration.begin());
  // Without a state folder the path stays empty; with one, a card at bus 1, slot 2, function 0
  // gets "card-1-2-0.applied".
  if (!stateFolder.empty())
    view.applyRecordFile = stateFolder / (cardFileStem(card.location()) + kApplyRecordSuffix);
  return view;
}

// The machine's cards in scan order, each Bellmor card re-read from the state folder first.
std::vector<Card*> cardsInScanOrder(Machine& machine) {
  std::vector<Card*> cards = machine.cards();
  std::stable_sort(cards.begin(), cards.end(), [](const Card* a, const Card* b) {
    return scanOrderBefore(a->location(), b->location());
  });
  // A failed or corrupt read leaves the card's in-memory state in place.
  for (Card* card : cards)
    if (isBellmorBoard(*card)) machine.reloadCardState(*card);
  return cards;
}

}  // namespace

bool scanOrderBefore(const PciLocation& a, const PciLocation& b) {
  return std::tie(a.bus, a.slot, a.function) < std::tie(b.bus, b.slot, b.function);
}

MachineView readMachine() {
  const std::shared_ptr<Machine> machine = currentMachine();
  MachineView view;
  view.stateFolder = machine->stateFolder().value_or(std::filesystem::path());
  if (!view.stateFolder.empty())
    view.calibrationHistoryFile = view.stateFolder / kCalibrationHistoryFileName;
  view.usable = machine->usable();
  if (!view.usable) {
    view.problem = "cannot read the simulated machine in " + view.stateFolder.string() +
                   "; 'bellmor cards reset' makes a fresh one there";
    return view;
  }
  // Reloading changes cards without locking by itself, so the lock must span both reload and
  // copying.
  std::lock_guard lock(machine->mutex());
  for (Card* card : cardsInScanOrder(*machine)) {
    CardView entry{card->kind(), card->vendorId(), card->deviceId(), card->location(), 0};
    if (isBellmorBoard(*card)) {
      view.boards.push_back(
          boardView(static_cast<bellmor::BellmorCard&>(*card), view.stateFolder));
      // Taken after the push, so numbers start at 1 and 0 means no board: Bellmor, other, Bellmor
      // give 1, 0, 2.
      entry.boardNumber = static_cast<int>(view.boards.size());
    }
    view.cards.push_back(entry);
  }
  return view;
}

std::optional<double> meterReading(int boardNumber, unsigned clock) {
  if (boardNumber < 1 || clock >= bellmor::kClocks) return std::nullopt;
  const MachineView view = readMachine();
  // An unusable machine has no boards, so it ends here too.
  if (static_cast<size_t>(boardNumber) > view.boards.size()) return std::nullopt;
  return view.boards[static_cast<size_t>(boardNumber - 1)].clocks[clock].hertz;
}

}  // namespace sim::frontend
