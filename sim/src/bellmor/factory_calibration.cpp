/*
 * Derives a board's calibration bytes by searching pot codes against the clock model. Each clock
 * takes four bytes, coarse and fine for r1 and then for r2, so clock 1 starts at byte 4.
 */
#include "sim/bellmor/factory_calibration.h"

#include <cmath>

namespace sim::bellmor {
namespace {

struct Trim {
  uint8_t coarse = 0;
  uint8_t fine = 0;
};

// Calibrates the one AD5242 wiper that `pots` exposes through `wiper`, the other held at 0.
Trim calibrate(const ClockTolerances& tolerances, uint8_t ClockPots::*wiper) {
  ClockPots pots{0, 0, 0};
  Trim trim;
  // Resistance grows with the code, so counting down stops at the largest code still at or above
  // the target. The fine search can then only lower the frequency towards it. If no code reaches
  // the target, coarse stays 0.
  for (int code = 255; code >= 0; --code) {
    pots.*wiper = static_cast<uint8_t>(code);
    if (clockFrequency(tolerances, pots) >= kCalibrationFrequency) {
      trim.coarse = static_cast<uint8_t>(code);
      break;
    }
  }
  pots.*wiper = trim.coarse;
  double bestError = INFINITY;
  for (int code = 0; code <= 255; ++code) {
    pots.r3 = static_cast<uint8_t>(code);
    const double error = std::fabs(clockFrequency(tolerances, pots) - kCalibrationFrequency);
    // The strict comparison keeps the lowest code on a tie.
    if (error < bestError) {
      bestError = error;
      trim.fine = static_cast<uint8_t>(code);
    }
  }
  return trim;
}

}  // namespace

std::array<uint8_t, kCalibrationBytes> factoryCalibration(const BoardTolerances& tolerances) {
  std::array<uint8_t, kCalibrationBytes> bytes{};
  for (unsigned k = 0; k < kClocks; ++k) {
    const Trim r1 = calibrate(tolerances[k], &ClockPots::r1);
    const Trim r2 = calibrate(tolerances[k], &ClockPots::r2);
    bytes[4 * k] = r1.coarse;
    bytes[4 * k + 1] = r1.fine;
    bytes[4 * k + 2] = r2.coarse;
    bytes[4 * k + 3] = r2.fine;
  }
  return bytes;
}

}  // namespace sim::bellmor
