// Finding the simulated Bellmor cards of the machine the drivers serve, numbered as the driver's
// scan numbers them (ordered by PCI location), with their state as the state folder last
// recorded it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"

namespace bellmor::tool {

struct SimulatedBoards {
  std::shared_ptr<sim::Machine> machine;
  std::vector<sim::bellmor::BellmorCard*> cards;
};

SimulatedBoards FindSimulatedBoards();

// Why the machine's cards cannot be shown when its state folder is unusable, and how to mend it.
std::string UnusableMachineMessage();

// The driver's scan order.
bool LocationBefore(const sim::PciLocation& a, const sim::PciLocation& b);

}  // namespace bellmor::tool
