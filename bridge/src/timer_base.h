// The timer base: the performance counter's resolution, calibrated after a successful open and
// used by the bus delay, the reset wait and the stopwatch.
#pragma once

#include <cstdint>

#include "platform/perfcounter.h"

namespace lattix {

struct TimerBase {
  bool calibrated = false;
  uint64_t picosecondsPerTick = 0;
  uint64_t ticksPerDelay = 0;  // ticks in 2.5 us, worked out once
};

extern TimerBase timer;

// Calibrates once per process; a failing or zero frequency leaves it for the next open to retry.
void calibrateTimerBase();

// The performance counter now (0 if it cannot be read), read in place: the waits read it in a
// tight loop.
inline int64_t performanceCounter() {
  return platform_performance_counter_now();
}

// Reads the counter until it exceeds `target`.
void spinUntil(int64_t target);

}  // namespace lattix
