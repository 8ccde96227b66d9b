/* The performance counter: a monotonic tick count and its frequency in ticks per second. */
#ifndef PLATFORM_PERFCOUNTER_H
#define PLATFORM_PERFCOUNTER_H

#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both return 1 on success and 0 on failure. */
int platform_query_performance_counter(int64_t* count);
int platform_query_performance_frequency(int64_t* frequency);

/* The counter's ticks per second: it counts nanoseconds of CLOCK_MONOTONIC. */
#define PLATFORM_PERFORMANCE_TICKS_PER_SECOND INT64_C(1000000000)

/* The counter read in place, for waits that read it in a tight loop: the count that
 * platform_query_performance_counter gives, without a call into this library (0 if the clock
 * cannot be read). */
static inline int64_t platform_performance_counter_now(void) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return (int64_t)now.tv_sec * PLATFORM_PERFORMANCE_TICKS_PER_SECOND + now.tv_nsec;
}

/* Fault switch for tests: how the frequency query answers from now on. */
typedef enum PlatformFrequencyMode {
  PLATFORM_FREQUENCY_NORMAL = 0,
  PLATFORM_FREQUENCY_FAILS = 1,
  PLATFORM_FREQUENCY_ZERO = 2
} PlatformFrequencyMode;
void platform_set_frequency_mode(PlatformFrequencyMode mode);

#ifdef __cplusplus
}
#endif

#endif
