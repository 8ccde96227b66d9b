#include "timer_base.h"

namespace lattix {

TimerBase timer;

void calibrateTimerBase() {
  if (timer.calibrated) return;
  int64_t frequency = 0;
  if (!platform_query_performance_frequency(&frequency) || frequency <= 0) return;
  timer.picosecondsPerTick = 1'000'000'000'000ull / static_cast<uint64_t>(frequency);
  // A counter faster than 1 THz would give 0 ps per tick; no tick count could then be derived.
  if (timer.picosecondsPerTick == 0) return;
  timer.ticksPerDelay = 2'500'000ull / timer.picosecondsPerTick;
  timer.calibrated = true;
}

void spinUntil(int64_t target) {
  while (performanceCounter() <= target) {
  }
}

}  // namespace lattix
