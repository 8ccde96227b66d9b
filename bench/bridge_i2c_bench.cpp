// Figures for the I2C path on the simulated Bellmor card, driven through the board library the way
// its callers do: driver requests per operation (0 when the control byte goes through window 2) and
// the wall time as a ratio to the sum of the 2.5 us bus delays that the bit sequences prescribe.
//
// Prescribed delays: start attempt 7 + address byte 55 = 62, byte 55, stop 5, repeated start for
// reading 6 + 55, receive 49, not-acknowledge 6; I2C_Delay 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bellmor.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/bellmor/bellmor_pci.h"
#include "sim/machine.h"

namespace {

constexpr double kDelayMicroseconds = 2.5;
constexpr int kRuns = 21;
constexpr unsigned kStartAttempt = 62;
constexpr unsigned kByte = 55;
constexpr unsigned kStop = 5;
constexpr unsigned kReadStart = 61;
constexpr unsigned kReceive = 49;
constexpr unsigned kNotAcknowledge = 6;

using Clock = std::chrono::steady_clock;
using sim::i2c::I2cEvent;

struct Figures {
  size_t requests;
  double ratio;
};

// EEPROM write: start, address, value, stop; read: start, address, repeated start, receive,
// not-acknowledge, stop. Retried starts while the write cycle runs are prescribed delays too.
unsigned eeprom_delays(unsigned retried_starts) {
  const unsigned write = kStartAttempt + 2 * kByte + kStop;
  const unsigned read = kStartAttempt + kByte + kReadStart + kReceive + kNotAcknowledge + kStop;
  return write + read + retried_starts * kStartAttempt;
}

// Switch select (start, byte, stop, 2 delays), two AD5242 wipers (start, two bytes, stop, 3
// delays each), the AD5241 (start, two bytes, 2 delays) and the final stop.
constexpr unsigned kPotDelays = (kStartAttempt + kByte + kStop + 2) +
                                2 * (kStartAttempt + 2 * kByte + kStop + 3) +
                                (kStartAttempt + 2 * kByte + 2) + kStop;

unsigned unacknowledged_starts(sim::bellmor::BellmorCard& card) {
  const auto& trace = card.i2c().bus().trace();
  return static_cast<unsigned>(std::count_if(trace.begin(), trace.end(), [](const I2cEvent& e) {
    return (e.kind == I2cEvent::Kind::Start || e.kind == I2cEvent::Kind::RepeatedStart) && !e.ack;
  }));
}

double ratio(Clock::duration elapsed, unsigned delays) {
  const double us = std::chrono::duration<double, std::micro>(elapsed).count();
  return us / (delays * kDelayMicroseconds);
}

Figures eeprom_write_and_read(sim::Machine& machine, sim::bellmor::BellmorCard& card,
                              uint8_t address) {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no write cycle left running
  card.i2c().bus().clearTrace();
  machine.clearTrace();
  unsigned char value = 0;
  const auto begin = Clock::now();
  const bool ok = BELLMOR_EEPROMWrite(address, address ^ 0x5A) == SUCCESSFUL &&
                  BELLMOR_EEPROMRead(address, &value) == SUCCESSFUL;
  const auto elapsed = Clock::now() - begin;
  if (!ok || value != (address ^ 0x5A)) std::printf("  EEPROM transfer failed\n");
  return {machine.requestCount(), ratio(elapsed, eeprom_delays(unacknowledged_starts(card)))};
}

// One clock's pots written by the board library (switch, both AD5242 wipers, the AD5241).
Figures pot_write(sim::Machine& machine, int code) {
  machine.clearTrace();
  const auto begin = Clock::now();
  const bool ok = BELLMOR_CalibrateClockRx(2, code, code ^ 0xFF, code) == SUCCESSFUL;
  const auto elapsed = Clock::now() - begin;
  if (!ok) std::printf("  pot write not acknowledged\n");
  return {machine.requestCount(), ratio(elapsed, kPotDelays)};
}

void report(const char* name, unsigned delays, std::vector<Figures> runs) {
  std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.ratio < b.ratio; });
  size_t most_requests = 0;
  for (const Figures& f : runs) most_requests = std::max(most_requests, f.requests);
  std::printf(
      "%s: %u prescribed delays (%.1f us), driver requests %zu, time ratio median %.3f"
      " (best %.3f, worst %.3f, %d runs)\n",
      name, delays, delays * kDelayMicroseconds, most_requests, runs[runs.size() / 2].ratio,
      runs.front().ratio, runs.back().ratio, kRuns);
}

}  // namespace

int main() {
  auto machine = std::make_shared<sim::Machine>();
  auto owned = std::make_unique<sim::bellmor::BellmorCard>(sim::PciLocation{0, 10, 0});
  sim::bellmor::BellmorCard* card = owned.get();
  machine->addCard(std::move(owned));
  sim::installMachine(machine);

  if (const int code = BELLMOR_OpenBoard_I2C(0); code != SUCCESSFUL) {
    std::printf("open failed: %d\n", code);
    return 1;
  }
  unsigned char ignored = 0;
  BELLMOR_EEPROMRead(0, &ignored);  // runs the once-per-process I2C set-up outside the figures

  std::vector<Figures> eeprom;
  std::vector<Figures> pots;
  unsigned eeprom_delays_last = 0;
  for (int run = 0; run < kRuns; ++run) {
    eeprom.push_back(eeprom_write_and_read(*machine, *card, static_cast<uint8_t>(0x40 + run)));
    eeprom_delays_last = eeprom_delays(unacknowledged_starts(*card));
    pots.push_back(pot_write(*machine, run * 11));
  }
  report("EEPROM byte write + read", eeprom_delays_last, eeprom);
  report("pot write (switch, 2 x AD5242, AD5241)", kPotDelays, pots);

  BELLMOR_CloseBoard(0);
  sim::installMachine(std::make_shared<sim::Machine>());
  return 0;
}
