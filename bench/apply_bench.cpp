// Complete applies of a typical setting on a simulated board, through the settings core and the
// board library, timed from open to close: how many requests reach the kernel driver, the wall
// time as a ratio to the waits the algorithms prescribe (the 30 ms local-bus reset and every
// 2.5 us I2C bus delay), the smallest margin by which consecutive line changes kept their
// prescribed spacing, and the delays seen against those prescribed. Prints figures only; exits 1
// when the spacing or the sequence was broken.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "apply.h"
#include "bellmor.h"
#include "board_setting.h"
#include "platform/kpci.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "sim/state_folder.h"
#include "support/bench_board.h"
#include "support/line_timing.h"

namespace {

namespace sb = sim::bellmor;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 21;

Clock::time_point openedAt, closedAt;

int timedOpen(int board) {
  openedAt = Clock::now();
  return BELLMOR_OpenBoard(board);
}
int timedClose(int board) {
  const int result = BELLMOR_CloseBoard(board);
  closedAt = Clock::now();
  return result;
}

// A typical setting: mixed gains, two clocks in use, one pair on an external clock, pacer on.
bellmor::config::BoardSetting typicalSetting() {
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

const char* requestName(uint32_t code) {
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

void printRequests(const sim::Machine& machine) {
  std::printf("driver requests per apply: %zu (connections opened %zu, closed %zu)\n",
              machine.requestCount(), machine.openCount(), machine.closeCount());
  std::map<uint32_t, size_t> byCode;
  for (const sim::TraceEvent& event : machine.trace())
    if (event.kind == sim::TraceEvent::Kind::Request) ++byCode[event.code];
  for (const auto& [code, count] : byCode)
    std::printf("  %-18s 0x%08X  %zu\n", requestName(code), code, count);
}

// One apply; `firstI2cUse` when it is the process's first, whose first EEPROM read also sets up
// the bus.
bench::RunFigures oneApply(sim::Machine& machine, sb::BellmorCard& card, bool firstI2cUse) {
  machine.clearTrace();
  card.i2c().bus().clearTrace();
  card.i2c().control().clearWrites();
  bellmor::config::BoardCalls calls = bellmor::config::bellmorBoardCalls();
  calls.OpenBoard = timedOpen;
  calls.CloseBoard = timedClose;
  if (const int index = bellmor::config::ApplyToBoard(typicalSetting(), calls); index != 0)
    std::printf("apply failed: result index %d\n", index);
  const double seconds = std::chrono::duration<double>(closedAt - openedAt).count();

  bench::LineSchedule schedule(card.i2c().bus().trace());
  if (firstI2cUse) schedule.init();
  schedule.openBoard();
  for (int clock = 0; clock < bellmor::config::kClockCount; ++clock) schedule.clockPots();
  return bench::compareWithSchedule(card.i2c().control().writes(), schedule, seconds);
}

}  // namespace

int main() {
  // The apply remembers its setting in the profile: keep it away from the user's.
  char folder[] = "/tmp/apply-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", folder, 1);

  const bench::BenchBoard board = bench::installBenchBoard();
  sim::Machine* machine = board.machine.get();
  sb::BellmorCard* card = board.card;

  const bench::RunFigures first = oneApply(*machine, *card, true);
  printRequests(*machine);
  std::printf("first apply of the process: ratio %.3f\n", first.seconds / first.prescribedSeconds);
  std::vector<bench::RunFigures> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(oneApply(*machine, *card, false));
  const bool sound = bench::report("apply, library open to close", runs);
  std::printf("  prescribed: %u bus delays (%.3f ms) + reset 30 ms = %.3f ms\n",
              runs.back().delaysPrescribed,
              runs.back().delaysPrescribed * bench::kBusDelaySeconds * 1e3,
              runs.back().prescribedSeconds * 1e3);

  std::filesystem::remove_all(folder);
  return sound ? 0 : 1;
}
