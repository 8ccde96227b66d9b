// The calibration a board leaves the factory with: the sixteen EEPROM bytes (four per clock:
// R1 coarse, R1 fine, R2 coarse, R2 fine) that the calibration procedure finds for the board's
// own pots. For R1 of a clock, with R2 at code 0, no divider and no x200 range: the coarse code
// is the largest R1 code that keeps the clock at or above 400 kHz (with R3 at code 0), the fine
// value the R3 code that then brings the clock closest to 400 kHz. R2 likewise with R1 at 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/bellmor/clock_model.h"

namespace sim::bellmor {

inline constexpr double kCalibrationFrequency = BELLMOR_CALIBRATION_FREQUENCY;
inline constexpr size_t kCalibrationBytes = BELLMOR_CALIBRATION_BYTE_COUNT;

std::array<uint8_t, kCalibrationBytes> factoryCalibration(const BoardTolerances& tolerances);

}  // namespace sim::bellmor
