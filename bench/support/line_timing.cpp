/*
 * Pairs the recorded control-byte writes with the prescribed ones by position, checks the fixed
 * bits, and sets the counter's gap between neighbouring writes against the delays and waits due in
 * it. Each run is reduced to one set of figures; report then pools the runs, prints them and
 * returns the verdict.
 */
#include "line_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/perfcounter.h"

namespace bench {
namespace {

constexpr double kTicksPerSecond = static_cast<double>(PLATFORM_PERFORMANCE_TICKS_PER_SECOND);
const int64_t kTicksPerDelay = std::llround(kBusDelaySeconds * kTicksPerSecond);

std::string describeMismatch(size_t index, uint8_t seen, const PrescribedWrite& expected) {
  char text[128];
  std::snprintf(text, sizeof text, "write %zu was 0x%02X, prescribed 0x%02X in the bits 0x%02X",
                index, seen, expected.value, expected.mask);
  return text;
}

}  // namespace

RunFigures compareWithSchedule(const std::vector<sim::bellmor::ControlWrite>& seen,
                               const LineSchedule& schedule, double seconds) {
  const std::vector<PrescribedWrite>& prescribed = schedule.writes();
  RunFigures figures;
  figures.seconds = seconds;
  figures.prescribedSeconds = schedule.prescribedSeconds();
  figures.delaysPrescribed = schedule.delays();
  // A difference in length takes precedence over any bit mismatch; the shared length is still
  // compared, so the timing figures are filled in all the same.
  if (seen.size() != prescribed.size()) {
    figures.mismatch = std::to_string(seen.size()) + " control-byte writes, " +
                       std::to_string(prescribed.size()) + " prescribed";
  }
  std::vector<double> margins;
  const size_t count = std::min(seen.size(), prescribed.size());
  for (size_t i = 0; i < count; ++i) {
    const PrescribedWrite& expected = prescribed[i];
    // Bits outside the mask are ignored: with mask 0x08 and value 0x08, a seen 0x0C passes.
    if (figures.mismatch.empty() && (seen[i].value & expected.mask) != expected.value) {
      figures.mismatch = describeMismatch(i, seen[i].value, expected);
    }
    if (i == 0) {
      figures.delaysSeen += expected.delays;  // waits before the first write are not measured
      continue;
    }
    const int64_t interval = seen[i].counter - seen[i - 1].counter;
    const int64_t wait = std::llround(expected.waitSeconds * kTicksPerSecond);
    // With two delays due, 5 us, a gap of 5.4 us gives +0.4 us; a negative margin means the write
    // came early.
    margins.push_back((interval - wait - expected.delays * kTicksPerDelay) / kTicksPerSecond);
    // Whole delays that fitted in the gap, capped below at those prescribed so that a slow gap
    // cannot make up for a short one: with three due, 6 us counts as two and 10 us as three.
    const int64_t held = std::max<int64_t>(0, interval - wait) / kTicksPerDelay;
    figures.delaysSeen += static_cast<unsigned>(std::min<int64_t>(expected.delays, held));
    ++figures.pairs;
  }
  const Spread margin = spreadOf(std::move(margins));
  figures.smallestMarginSeconds = margin.least;
  figures.medianMarginSeconds = margin.median;
  return figures;
}

Spread spreadOf(std::vector<double> values) {
  // A run with fewer than two writes to compare has no margins and gets zeros.
  if (values.empty()) return {0.0, 0.0, 0.0};
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// Needs at least one run, as the average divides by their number. The first mismatch found is the
// one printed, while margins and delays are taken over all runs.
bool report(const std::string& name, const std::vector<RunFigures>& runs) {
  std::vector<double> ratios;
  std::vector<double> medianMargins;
  double smallestMargin = std::numeric_limits<double>::infinity();
  unsigned long seen = 0;
  unsigned long prescribed = 0;
  size_t pairs = 0;
  std::string mismatch;
  for (const RunFigures& run : runs) {
    ratios.push_back(run.seconds / run.prescribedSeconds);
    smallestMargin = std::min(smallestMargin, run.smallestMarginSeconds);
    medianMargins.push_back(run.medianMarginSeconds);
    seen += run.delaysSeen;
    prescribed += run.delaysPrescribed;
    pairs = std::max(pairs, run.pairs);
    if (mismatch.empty()) mismatch = run.mismatch;
  }
  const Spread ratio = spreadOf(ratios);
  std::printf("%s, %zu runs:\n", name.c_str(), runs.size());
  std::printf("  ratio to the prescribed waits: median %.3f (%.3f to %.3f)\n", ratio.median,
              ratio.least, ratio.most);
  std::printf(
      "  margin between line changes: smallest %+.3f us, median %+.3f us (%zu pairs a run)\n",
      smallestMargin * 1e6, spreadOf(medianMargins).median * 1e6, pairs);
  std::printf("  bus delays seen %lu of %lu prescribed (%.1f a run)\n", seen, prescribed,
              static_cast<double>(prescribed) / static_cast<double>(runs.size()));
  bool sound = true;
  if (!mismatch.empty()) {
    std::printf("  FAULT: the writes do not follow the prescribed sequence: %s\n",
                mismatch.c_str());
    sound = false;
  }
  // Missing writes can also lead here, since their delays are prescribed but not seen; both faults
  // are then printed.
  if (smallestMargin < 0.0 || seen < prescribed) {
    std::printf("  FAULT: line changes came closer than the prescribed delays\n");
    sound = false;
  }
  return sound;
}

}  // namespace bench
