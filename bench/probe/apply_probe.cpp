// Preloaded into a program that applies settings (LD_PRELOAD), this library stands in front of the
// board library's open and close: it times each apply from open to close and, at the close,
// compares the simulated card's control-byte writes with the prescribed schedule. One line of
// figures per apply goes to the file named by BELLMOR_BENCH_PROBE_FILE:
//   seconds prescribed-seconds smallest-margin-seconds pairs delays-seen delays-prescribed
//   [mismatch]
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>

#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "support/line_timing.h"

namespace {

using Clock = std::chrono::steady_clock;
using BoardFunction = int (*)(int);

Clock::time_point openedAt;
bool firstI2cUse = true;

BoardFunction next(const char* name) {
  return reinterpret_cast<BoardFunction>(dlsym(RTLD_NEXT, name));
}

sim::bellmor::BellmorCard* firstBellmorCard() {
  for (sim::Card* card : sim::currentMachine()->cards())
    if (auto* bellmor = dynamic_cast<sim::bellmor::BellmorCard*>(card)) return bellmor;
  return nullptr;
}

void writeFigures(double seconds) {
  const char* path = getenv("BELLMOR_BENCH_PROBE_FILE");
  sim::bellmor::BellmorCard* card = firstBellmorCard();
  if (path == nullptr || card == nullptr) return;
  bench::LineSchedule schedule(card->i2c().bus().trace());
  if (firstI2cUse) schedule.init();
  schedule.openBoard();
  for (int clock = 0; clock < 4; ++clock) schedule.clockPots();
  const bench::RunFigures f =
      bench::compareWithSchedule(card->i2c().control().writes(), schedule, seconds);
  if (FILE* out = std::fopen(path, "a")) {
    std::fprintf(out, "%.9f %.9f %.9f %.9f %zu %u %u %s\n", f.seconds, f.prescribedSeconds,
                 f.smallestMarginSeconds, f.medianMarginSeconds, f.pairs, f.delaysSeen,
                 f.delaysPrescribed, f.mismatch.c_str());
    std::fclose(out);
  }
  firstI2cUse = false;
  card->i2c().bus().clearTrace();
  card->i2c().control().clearWrites();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int BELLMOR_OpenBoard(int board) {
  static const BoardFunction open = next("BELLMOR_OpenBoard");
  openedAt = Clock::now();
  return open(board);
}

__attribute__((visibility("default"))) int BELLMOR_CloseBoard(int board) {
  static const BoardFunction close = next("BELLMOR_CloseBoard");
  const int result = close(board);
  writeFigures(std::chrono::duration<double>(Clock::now() - openedAt).count());
  return result;
}

}  // extern "C"
