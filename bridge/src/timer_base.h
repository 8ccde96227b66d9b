// The timer base: the performance counter's resolution, calibrated after a successful open and
// used by the bus delay, the reset wait and the stopwatch.
#pragma once

#include <cstdint>

namespace lattix {

struct TimerBase {
  bool calibrated = false;
  uint64_t picoseconds_per_tick = 0;
  uint64_t ticks_per_delay = 0;  // ticks in 2.5 us
};

extern TimerBase g_timer;

// Calibrates once per process; a failing or zero frequency leaves it for the next open to retry.
void calibrate_timer_base();

// The performance counter now (0 if it cannot be read).
int64_t performance_counter();

// Reads the counter, adds `ticks` and reads it again until it exceeds that target.
void spin_for_ticks(uint64_t ticks);

}  // namespace lattix
