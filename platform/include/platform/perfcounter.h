/* The performance counter: a monotonic tick count and its frequency in ticks per second. */
#ifndef PLATFORM_PERFCOUNTER_H
#define PLATFORM_PERFCOUNTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both return 1 on success and 0 on failure. */
int platform_query_performance_counter(int64_t* count);
int platform_query_performance_frequency(int64_t* frequency);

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
