// How much of its time a spinning thread loses on this machine to pauses: the processor taken
// away by the kernel or, in a virtual machine, by its host. The benchmarks' ratios include such
// pauses; their median margins leave them out. Spins for one second on the monotonic clock and
// counts each gap of 1 us or more between two reads as a pause. Prints figures only.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t kSpanNs = 1'000'000'000;
constexpr int64_t kPauseNs = 1'000;

int64_t nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main() {
  const int64_t start = nowNs();
  int64_t previous = start;
  int64_t lostNs = 0;
  int64_t longestNs = 0;
  long pauses = 0;
  for (int64_t now = start; now - start < kSpanNs; now = nowNs()) {
    const int64_t gap = now - previous;
    if (gap >= kPauseNs) {
      ++pauses;
      lostNs += gap;
      longestNs = std::max(longestNs, gap);
    }
    previous = now;
  }
  std::printf(
      "pauses over 1 s of spinning: %ld of 1 us or more, %.2f %% of the time "
      "(longest %.0f us)\n",
      pauses, 100.0 * static_cast<double>(lostNs) / static_cast<double>(kSpanNs),
      static_cast<double>(longestNs) / 1e3);
  return 0;
}
