/*
 * Turns a clock's pot codes into hertz: the calibration bytes give the ohms per code of R1 and R2,
 * the fine trims come off R3's code, and the oscillator constant is divided by the summed
 * resistance.
 */
#include "calibrated_clock.h"

#include <algorithm>

#include "bellmor_board_facts.h"

namespace bellmor::tool {
namespace {

// A pot alone at its coarse code runs the oscillator at the calibration frequency.
constexpr double kCalibrationOhms = BELLMOR_OSCILLATOR_CONSTANT / BELLMOR_CALIBRATION_FREQUENCY;
constexpr double kR3OhmsPerCode = 10000.0 / 255.0;

}  // namespace

double oscillatorHertz(double ohms, int divider, bool x200) {
  const double hertz = BELLMOR_OSCILLATOR_CONSTANT / (divider * ohms);
  return x200 ? hertz / BELLMOR_X200_FACTOR : hertz;
}

double calibratedClockHertz(const sim::bellmor::ClockPots& pots,
                            const config::CalibrationBytes& bytes, int clock) {
  const auto value = [&](int offset) {
    const int address = BELLMOR_CALIBRATION_BYTES_PER_CLOCK * clock + offset;
    return bellmor_calibration_value(address, bytes[static_cast<size_t>(address)]);
  };
  // A coarse value of 0 counts as 1 to avoid dividing by zero. With a coarse value of 125 a step
  // is 4000 ohms.
  const double r1Step = kCalibrationOhms / std::max(1, value(0));
  const double r2Step = kCalibrationOhms / std::max(1, value(2));
  // Whole division: a fine value of 20 takes 2 codes off R3.
  const int trims = value(1) / 8 + (pots.r2 > 0 ? value(3) / 8 : 0);
  const double ohms = pots.r1 * r1Step + pots.r2 * r2Step +
                      std::max(0, pots.r3 - trims) * kR3OhmsPerCode;
  const int divider = pots.divide100 ? 100 : pots.divide10 ? 10 : 1;
  return oscillatorHertz(ohms, divider, pots.x200);
}

}  // namespace bellmor::tool
