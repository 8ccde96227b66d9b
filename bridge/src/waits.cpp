#include "waits.h"

#include "timer_base.h"

namespace lattix {
namespace {

constexpr int kUncalibratedDelayReads = 18;
constexpr uint32_t kUncalibratedReadsPerMillisecond = 7575;
constexpr uint64_t kPicosecondsPerMillisecond = 1'000'000'000;

// The bus delays' schedule, process-wide like the lines it paces.
int64_t g_last_deadline = 0;
bool g_written_since_delay = true;

}  // namespace

void bus_delay(LATTIX_Session* session) {
  if (!g_timer.calibrated) {
    for (int i = 0; i < kUncalibratedDelayReads; ++i) LATTIX_ReadRegDWord(session, 0);
    return;
  }
  const int64_t start = g_written_since_delay ? performance_counter() : g_last_deadline;
  g_last_deadline = start + static_cast<int64_t>(g_timer.ticks_per_delay);
  g_written_since_delay = false;
  spin_until(g_last_deadline);
}

void control_byte_written() {
  g_written_since_delay = true;
}

void reset_wait(LATTIX_Session* session, uint32_t milliseconds) {
  if (milliseconds == 0) return;
  if (g_timer.calibrated) {
    const uint64_t ticks = milliseconds * kPicosecondsPerMillisecond / g_timer.picoseconds_per_tick;
    spin_until(performance_counter() + static_cast<int64_t>(ticks));
    return;
  }
  for (uint32_t i = 0; i < milliseconds * kUncalibratedReadsPerMillisecond; ++i) {
    LATTIX_ReadRegWord(session, 0);
  }
}

}  // namespace lattix
