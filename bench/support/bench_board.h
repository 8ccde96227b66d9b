// The simulated machine of the in-process apply benchmarks: one Bellmor card at the default
// location, made from a fixed seed so that their figures describe the same board.
#pragma once

#include <memory>

#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "sim/state_folder.h"

namespace bench {

struct BenchBoard {
  std::shared_ptr<sim::Machine> machine;
  sim::bellmor::BellmorCard* card = nullptr;
};

// Builds that machine and installs it as the process's simulated machine.
BenchBoard installBenchBoard();

}  // namespace bench
