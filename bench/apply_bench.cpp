// One complete apply of a typical setting on a simulated board, from open to close: how many
// requests reach the kernel driver, and how the wall time compares with the waits the algorithms
// prescribe (the 30 ms local-bus reset and every 2.5 us I2C bus delay). Prints figures only.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "apply.h"
#include "bellmor.h"
#include "board_setting.h"
#include "platform/kpci.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "sim/state_folder.h"

namespace {

namespace sb = sim::bellmor;
using Clock = std::chrono::steady_clock;

constexpr double kResetSeconds = 0.030;
constexpr double kBusDelaySeconds = 2.5e-6;
// Explicit bus delays that the pot writes of one clock add between their transfers.
constexpr unsigned kPotWriteDelaysPerClock = 10;

Clock::time_point openedAt, closedAt;

int TimedOpen(int board) {
  openedAt = Clock::now();
  return BELLMOR_OpenBoard(board);
}
int TimedClose(int board) {
  const int result = BELLMOR_CloseBoard(board);
  closedAt = Clock::now();
  return result;
}

// A typical setting: mixed gains, two clocks in use, one pair on an external clock, pacer on.
bellmor::config::BoardSetting TypicalSetting() {
  bellmor::config::BoardSetting s;
  s.m_boardNumber = 1;
  const int gains[8] = {1, 1, 4, 4, 7, 7, 2, 2};
  for (int ch = 0; ch < 8; ++ch) {
    s.m_gain[ch] = gains[ch];
    s.m_acCouple[ch] = ch % 2;
    s.m_clockSource[ch] = ch < 4 ? 0 : ch < 6 ? 1 : 4;
    s.m_filterType[ch] = ch < 4 ? 0 : 5;
    s.m_fc[ch] = ch < 4 ? 2000.0f : 500.0f;
  }
  s.m_clockFrequency[0] = 100000.0f;
  s.m_clockFrequency[1] = 25000.0f;
  s.m_clockFrequency[2] = 400000.0f;
  s.m_clockFrequency[3] = 999.0f;
  s.m_pacerClockSource = 0;
  s.m_pacerClockDivider = 10;
  return s;
}

// Bus delays of the traced I2C traffic, from the bit-level sequences: a start with the write bit
// (a polling attempt) 62, a start for reading 61, a byte written 55, a byte read with its
// acknowledge 55, a stop 5.
unsigned TracedBusDelays(const std::deque<sim::i2c::I2cEvent>& trace) {
  unsigned delays = 0;
  for (const sim::i2c::I2cEvent& event : trace) {
    switch (event.kind) {
      case sim::i2c::I2cEvent::Kind::Start:
      case sim::i2c::I2cEvent::Kind::RepeatedStart:
        delays += (event.byte & 1) ? 61 : 62;
        break;
      case sim::i2c::I2cEvent::Kind::Write:
      case sim::i2c::I2cEvent::Kind::Read:
        delays += 55;
        break;
      case sim::i2c::I2cEvent::Kind::Stop:
        delays += 5;
        break;
    }
  }
  return delays;
}

const char* RequestName(uint32_t code) {
  static const std::map<uint32_t, const char*> names = {
      {KPCI_REQUEST_VERSION, "version"},
      {KPCI_REQUEST_PCI_SCAN, "PCI scan"},
      {KPCI_REQUEST_CARD_INFO, "card info"},
      {KPCI_REQUEST_REGISTER_CARD, "register card"},
      {KPCI_REQUEST_UNREGISTER_CARD, "unregister"},
      {KPCI_REQUEST_CONFIG_ACCESS, "config access"},
      {KPCI_REQUEST_TRANSFER, "transfer"},
      {KPCI_REQUEST_DMA_LOCK, "DMA lock"},
      {KPCI_REQUEST_DMA_UNLOCK, "DMA unlock"},
      {KPCI_REQUEST_INT_ENABLE, "interrupt enable"},
      {KPCI_REQUEST_INT_DISABLE, "interrupt disable"},
      {KPCI_REQUEST_INT_WAIT, "interrupt wait"}};
  const auto it = names.find(code);
  return it == names.end() ? "other" : it->second;
}

}  // namespace

int main() {
  // The apply remembers its setting in the profile: keep it away from the user's.
  char folder[] = "/tmp/apply-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", folder, 1);

  auto machine = std::make_shared<sim::Machine>();
  sb::BoardOptions options;
  options.seed = 7;
  auto* card = static_cast<sb::BellmorCard*>(
      machine->addCard(std::make_unique<sb::BellmorCard>(sim::kDefaultCardLocation, options)));
  sim::installMachine(machine);
  machine->clearTrace();
  card->i2c().bus().clearTrace();

  bellmor::config::BoardCalls calls = bellmor::config::BellmorBoardCalls();
  calls.OpenBoard = TimedOpen;
  calls.CloseBoard = TimedClose;
  const int index = bellmor::config::ApplyToBoard(TypicalSetting(), calls);

  const double seconds = std::chrono::duration<double>(closedAt - openedAt).count();
  const unsigned delays = TracedBusDelays(card->i2c().bus().trace()) +
                          kPotWriteDelaysPerClock * bellmor::config::kClockCount;
  const double prescribed = kResetSeconds + delays * kBusDelaySeconds;

  std::printf("apply result index: %d\n", index);
  std::printf("driver requests: %zu (connections opened %zu, closed %zu)\n",
              machine->requestCount(), machine->openCount(), machine->closeCount());
  std::map<uint32_t, size_t> byCode;
  for (const sim::TraceEvent& event : machine->trace())
    if (event.kind == sim::TraceEvent::Kind::Request) ++byCode[event.code];
  for (const auto& [code, count] : byCode)
    std::printf("  %-18s 0x%08X  %zu\n", RequestName(code), code, count);
  std::printf("I2C bus delays: %u (%.3f ms) + reset 30 ms = %.3f ms prescribed\n", delays,
              delays * kBusDelaySeconds * 1e3, prescribed * 1e3);
  std::printf("wall time open to close: %.3f ms\n", seconds * 1e3);
  std::printf("ratio wall / prescribed: %.3f\n", seconds / prescribed);

  std::filesystem::remove_all(folder);
  return 0;
}
