// Calibrating a board's filter clocks against a frequency meter, the way a technician does it in
// the calibration dialog: for each range (R1, R2) of a clock, with the other AD5242 wiper at 0 and
// both range outputs off, the coarse value is moved until the clock is closest above 400 kHz
// (fine at 0), then the fine value (an R3 code) until the clock is closest to 400 kHz.
#pragma once

#include <functional>
#include <optional>

#include "calibration_history.h"

namespace bellmor::tool {

using config::calibrationErrorPercent;
using config::kCalibrationHertz;

// Sets one clock range's coarse and fine codes and returns what the meter then reads; none when
// the codes could not be sent (the sender has reported why).
using MeasureRange = std::function<std::optional<double>(int coarse, int fine)>;

struct RangeTrim {
  int coarse = 0;
  int fine = 0;
  double hertz = 0;  // the meter's reading at coarse and fine
};

// Finds coarse and fine by bisection (the clock slows as either code grows); none when a
// measurement failed.
std::optional<RangeTrim> calibrateRange(const MeasureRange& measure);

}  // namespace bellmor::tool
