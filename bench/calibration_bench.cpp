// The calibration and test paths of the board library: the clock test table
// (BELLMOR_TestClockFrequency, no waits of its own: its time is printed), and one calibration step
// as the calibration dialog makes it (open, one clock's pots set to raw codes, close) with the
// figures of the other benchmarks: the ratio to its prescribed waits, the smallest margin between
// line changes, the delays seen against those prescribed. Prints figures only; exits 1 when the
// spacing or the sequence was broken.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "bellmor.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "sim/state_folder.h"
#include "support/line_timing.h"

namespace {

namespace sb = sim::bellmor;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 21;

double secondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The dialog's step for one row: open, calibrate, close; the close's result counts only when the
// calibration succeeded.
bench::RunFigures calibrationStep(sb::BellmorCard& card, int clock, int coarse, bool firstI2cUse) {
  card.i2c().bus().clearTrace();
  card.i2c().control().clearWrites();
  const auto begin = Clock::now();
  int result = BELLMOR_OpenBoard(0);
  if (result == SUCCESSFUL) {
    result = BELLMOR_CalibrateClockRx(clock, coarse, 0, 0);
    const int closed = BELLMOR_CloseBoard(0);
    if (result == SUCCESSFUL) result = closed;
  }
  const double seconds = secondsSince(begin);
  if (result != SUCCESSFUL) std::printf("calibration step failed: %d\n", result);
  bench::LineSchedule schedule(card.i2c().bus().trace());
  if (firstI2cUse) schedule.init();
  schedule.openBoard();
  schedule.clockPots();
  return bench::compareWithSchedule(card.i2c().control().writes(), schedule, seconds);
}

}  // namespace

int main() {
  // The test table goes to c:\test\fclocktest.txt under a drive root of its own.
  char drives[] = "/tmp/calibration-bench-XXXXXX";
  if (mkdtemp(drives) == nullptr) return 1;
  std::filesystem::create_directories(std::filesystem::path(drives) / "c" / "test");
  setenv("BELLMOR_DRIVE_ROOT", drives, 1);

  std::vector<double> tableMilliseconds;
  for (int run = 0; run < kRuns; ++run) {
    const auto begin = Clock::now();
    if (BELLMOR_TestClockFrequency() != SUCCESSFUL) std::printf("test table not written\n");
    tableMilliseconds.push_back(secondsSince(begin) * 1e3);
  }
  const bench::Spread table = bench::spreadOf(tableMilliseconds);
  std::printf("clock test table (BELLMOR_TestClockFrequency), %d runs:\n", kRuns);
  std::printf("  time: median %.3f ms (%.3f to %.3f)\n", table.median, table.least, table.most);

  auto machine = std::make_shared<sim::Machine>();
  auto* card = static_cast<sb::BellmorCard*>(
      machine->addCard(std::make_unique<sb::BellmorCard>(sim::kDefaultCardLocation)));
  sim::installMachine(machine);
  calibrationStep(*card, 0, 128, true);  // the process's first I2C use, outside the figures
  std::vector<bench::RunFigures> steps;
  for (int run = 0; run < kRuns; ++run)
    steps.push_back(calibrationStep(*card, run % 4, 120 + run, false));
  const bool sound = bench::report("calibration step (open, calibrate, close)", steps);

  sim::installMachine(std::make_shared<sim::Machine>());
  std::filesystem::remove_all(drives);
  return sound ? 0 : 1;
}
