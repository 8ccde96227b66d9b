/*
 * Hands one machine to both the process and the caller, so traces read through the returned card
 * come from the board that the library drives.
 */
#include "bench_board.h"

namespace bench {

namespace {
constexpr uint64_t kBoardSeed = 7;
}  // namespace

BenchBoard installBenchBoard() {
  BenchBoard board;
  board.machine = std::make_shared<sim::Machine>();
  sim::bellmor::BoardOptions options;
  options.seed = kBoardSeed;
  board.card = static_cast<sim::bellmor::BellmorCard*>(board.machine->addCard(
      std::make_unique<sim::bellmor::BellmorCard>(sim::kDefaultCardLocation, options)));
  sim::installMachine(board.machine);
  return board;
}

}  // namespace bench
