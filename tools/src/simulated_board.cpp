/*
 * Collects the Bellmor cards of the current simulated machine in PCI order, each with its state
 * freshly loaded. The card pointers are plain ones into the machine, so the result carries the
 * shared machine pointer along to keep them valid.
 */
#include "simulated_board.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "sim/bellmor/bellmor_pci.h"
#include "sim/state_folder.h"

namespace bellmor::tool {

// Compares bus first, then slot, then function: 0:3.0 comes before 0:10.0, and the slot counts
// only on equal buses.
bool LocationBefore(const sim::PciLocation& a, const sim::PciLocation& b) {
  return std::tie(a.bus, a.slot, a.function) < std::tie(b.bus, b.slot, b.function);
}

SimulatedBoards FindSimulatedBoards() {
  SimulatedBoards boards{sim::currentMachine(), {}};
  // Held until the function returns, so reloading and sorting both happen under the machine's
  // lock.
  std::lock_guard lock(boards.machine->mutex());
  for (sim::Card* card : boards.machine->cards()) {
    auto* bellmor = dynamic_cast<sim::bellmor::BellmorCard*>(card);
    if (bellmor == nullptr || card->vendorId() != sim::bellmor::kVendorId ||
        card->deviceId() != sim::bellmor::kDeviceId)
      continue;
    // Another process (an apply, a calibration) may have changed the card since it was loaded.
    boards.machine->reloadCardState(*bellmor);
    boards.cards.push_back(bellmor);
  }
  std::stable_sort(boards.cards.begin(), boards.cards.end(), [](const auto* a, const auto* b) {
    return LocationBefore(a->location(), b->location());
  });
  return boards;
}

std::string UnusableMachineMessage() {
  return "cannot read the simulated machine in " + sim::defaultStateFolder().string() +
         "; 'bellmor cards reset' makes a fresh one there";
}

}  // namespace bellmor::tool
