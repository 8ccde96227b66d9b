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

/* The counter's native ticks per second: it counts nanoseconds of CLOCK_MONOTONIC. */
#define PLATFORM_PERFORMANCE_TICKS_PER_SECOND INT64_C(1000000000)

/* The rate a test chose with platform_set_counter_frequency, 0 while the counter runs natively.
 * Read by platform_performance_counter_now; set it only through that function. */
extern int64_t platform_counter_test_rate;

/* The monotonic time in nanoseconds, counted in ticks of the rate a test chose. */
int64_t platform_counter_at_test_rate(int64_t nanoseconds);

/* The counter read in place, for waits that read it in a tight loop: the count that
 * platform_query_performance_counter gives, without a call into this library while the counter
 * runs natively (0 if the clock cannot be read). */
static inline int64_t platform_performance_counter_now(void) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  const int64_t nanoseconds =
      (int64_t)now.tv_sec * PLATFORM_PERFORMANCE_TICKS_PER_SECOND + now.tv_nsec;
  if (__builtin_expect(__atomic_load_n(&platform_counter_test_rate, __ATOMIC_RELAXED) != 0, 0)) {
    return platform_counter_at_test_rate(nanoseconds);
  }
  return nanoseconds;
}

/* Test switch: from now on the counter counts `ticks_per_second` ticks a second and the frequency
 * query answers that rate, so that the arithmetic built on the frequency can be tried where its
 * integer steps show. 0 (or the native rate) returns to the native counter. Set it before anything
 * reads the frequency: a caller that worked out its tick lengths keeps them. */
void platform_set_counter_frequency(int64_t ticks_per_second);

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
