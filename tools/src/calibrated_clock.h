// A filter clock's frequency worked out from its pot codes, as the board's oscillator makes it:
// 2e11 / (N × R) hertz with N the divider (1, 10 or 100), R the three pots in series, and a
// further division by 200 in the ×200 range.
#pragma once

#include "calibration_bytes.h"
#include "sim/bellmor/clock_model.h"

namespace bellmor::tool {

// The oscillator's frequency for a set resistance `ohms`.
double oscillatorHertz(double ohms, int divider, bool x200);

// What clock `clock` (0..3) runs at with `pots` by the board's calibration bytes: R1 and R2 steps
// of 500000 / coarse ohms, R3 steps of 10000 / 255 ohms, less the fine trims that the synthesis
// adds to R3's code (R1's always, R2's when R2 carries part of the resistance).
double calibratedClockHertz(const sim::bellmor::ClockPots& pots,
                            const config::CalibrationBytes& bytes, int clock);

}  // namespace bellmor::tool
