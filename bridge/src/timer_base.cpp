#include "timer_base.h"

namespace lattix {

TimerBase g_timer;

void calibrate_timer_base() {
  if (g_timer.calibrated) return;
  int64_t frequency = 0;
  if (!platform_query_performance_frequency(&frequency) || frequency <= 0) return;
  g_timer.picoseconds_per_tick = 1'000'000'000'000ull / static_cast<uint64_t>(frequency);
  // A counter faster than 1 THz would give 0 ps per tick; no tick count could then be derived.
  if (g_timer.picoseconds_per_tick == 0) return;
  g_timer.ticks_per_delay = 2'500'000ull / g_timer.picoseconds_per_tick;
  g_timer.calibrated = true;
}

void spin_until(int64_t target) {
  while (performance_counter() <= target) {
  }
}

}  // namespace lattix
