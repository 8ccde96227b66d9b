// The I2C path on the simulated Bellmor card, driven through the board library the way its callers
// do it: an EEPROM byte written and read back, and one clock's pots written. For each: the wall
// time as a ratio to the bus delays that the algorithms prescribe, the smallest margin by which
// consecutive line changes kept their prescribed spacing, and the delays seen against those
// prescribed. Prints figures only; exits 1 when the spacing or the sequence was broken.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bellmor.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "support/line_timing.h"

namespace {

constexpr int kRuns = 21;
// Longer than the EEPROM's write cycle, so that no run starts inside the previous run's cycle.
// Waited out by spinning, as the bus delays themselves spin: after a sleep the machine may have
// idled the processor, and the run that followed paid for waking it (0.6 to 2.4 % of a run here).
constexpr auto kWriteCycleGap = std::chrono::milliseconds(10);

using Clock = std::chrono::steady_clock;
using sim::bellmor::BellmorCard;

void clearLogs(BellmorCard& card) {
  card.i2c().bus().clearTrace();
  card.i2c().control().clearWrites();
}

void spinFor(Clock::duration span) {
  for (const auto until = Clock::now() + span; Clock::now() < until;) {
  }
}

double secondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

bench::RunFigures eepromWriteAndRead(BellmorCard& card, uint8_t address) {
  spinFor(kWriteCycleGap);
  clearLogs(card);
  unsigned char value = 0;
  const auto begin = Clock::now();
  const bool ok = BELLMOR_EEPROMWrite(address, address ^ 0x5A) == SUCCESSFUL &&
                  BELLMOR_EEPROMRead(address, &value) == SUCCESSFUL;
  const double seconds = secondsSince(begin);
  if (!ok || value != (address ^ 0x5A)) std::printf("  EEPROM transfer failed\n");
  bench::LineSchedule schedule(card.i2c().bus().trace());
  schedule.eepromWrite();
  schedule.eepromRead();
  return bench::compareWithSchedule(card.i2c().control().writes(), schedule, seconds);
}

bench::RunFigures potWrite(BellmorCard& card, int code) {
  clearLogs(card);
  const auto begin = Clock::now();
  const bool ok = BELLMOR_CalibrateClockRx(2, code, code ^ 0xFF, code) == SUCCESSFUL;
  const double seconds = secondsSince(begin);
  if (!ok) std::printf("  pot write not acknowledged\n");
  bench::LineSchedule schedule(card.i2c().bus().trace());
  schedule.clockPots();
  return bench::compareWithSchedule(card.i2c().control().writes(), schedule, seconds);
}

}  // namespace

int main() {
  auto machine = std::make_shared<sim::Machine>();
  auto* card = static_cast<BellmorCard*>(
      machine->addCard(std::make_unique<BellmorCard>(sim::PciLocation{0, 10, 0})));
  sim::installMachine(machine);

  if (const int code = BELLMOR_OpenBoard_I2C(0); code != SUCCESSFUL) {
    std::printf("open failed: %d\n", code);
    return 1;
  }
  unsigned char ignored = 0;
  BELLMOR_EEPROMRead(0, &ignored);  // runs the once-per-process I2C set-up outside the figures

  std::vector<bench::RunFigures> eeprom;
  std::vector<bench::RunFigures> pots;
  machine->clearTrace();
  for (int run = 0; run < kRuns; ++run) {
    eeprom.push_back(eepromWriteAndRead(*card, static_cast<uint8_t>(0x40 + run)));
    pots.push_back(potWrite(*card, run * 11));
  }
  std::printf("driver requests: %zu (the control byte goes through window 2)\n",
              machine->requestCount());
  // Both reports print, whatever the first one found.
  const bool eepromSound = bench::report("EEPROM byte write + read", eeprom);
  const bool potsSound = bench::report("pot write (switch, 2 x AD5242, AD5241)", pots);
  const bool sound = eepromSound && potsSound;

  BELLMOR_CloseBoard(0);
  sim::installMachine(std::make_shared<sim::Machine>());
  return sound ? 0 : 1;
}
