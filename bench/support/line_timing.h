// How a run's control-byte writes, as the simulated card stamped them, compare with the schedule
// that the algorithms prescribe, and the figures that every benchmark prints from its runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "line_schedule.h"

namespace bench {

struct RunFigures {
  double seconds = 0.0;                // wall time of the run
  double prescribedSeconds = 0.0;      // its prescribed waits
  double smallestMarginSeconds = 0.0;  // interval minus prescribed waits, over consecutive writes
  // The median of those margins: what a line change costs beyond its waits. The machine's pauses,
  // which stretch a few intervals of a run by many microseconds, hardly move it.
  double medianMarginSeconds = 0.0;
  size_t pairs = 0;
  unsigned delaysPrescribed = 0;
  // Prescribed delays whose time the intervals between the writes hold: a pair with k prescribed
  // delays that came t apart counts min(k, t / 2.5 us).
  unsigned delaysSeen = 0;
  std::string mismatch;  // empty when the writes matched the schedule one for one
};

// `seen` is the card's write log for the run.
RunFigures compareWithSchedule(const std::vector<sim::bellmor::ControlWrite>& seen,
                               const LineSchedule& schedule, double seconds);

// Prints the benchmark's line: the ratio's median and range, the smallest margin and the median
// one (over runs, of each run's median), the delays seen against those prescribed. Returns false
// (after saying why) when a run came closer than prescribed or did not follow the schedule.
bool report(const std::string& name, const std::vector<RunFigures>& runs);

// Median, smallest and largest of some values.
struct Spread {
  double median;
  double least;
  double most;
};
Spread spreadOf(std::vector<double> values);

}  // namespace bench
