#include "calibrated_clock.h"

#include <algorithm>

namespace bellmor::tool {
namespace {

constexpr double kOscillatorOhmHertz = 2e11;
constexpr double kCalibrationOhms = 500000.0;
constexpr double kR3OhmsPerCode = 10000.0 / 255.0;
constexpr double kX200Factor = 200.0;

}  // namespace

double oscillatorHertz(double ohms, int divider, bool x200) {
  const double hertz = kOscillatorOhmHertz / (divider * ohms);
  return x200 ? hertz / kX200Factor : hertz;
}

double calibratedClockHertz(const sim::bellmor::ClockPots& pots,
                            const config::CalibrationBytes& bytes, int clock) {
  const auto value = [&](int offset) {
    return config::effectiveCalibrationValue(4 * clock + offset, bytes[4 * clock + offset]);
  };
  const double r1Step = kCalibrationOhms / std::max(1, value(0));
  const double r2Step = kCalibrationOhms / std::max(1, value(2));
  const int trims = value(1) / 8 + (pots.r2 > 0 ? value(3) / 8 : 0);
  const double ohms = pots.r1 * r1Step + pots.r2 * r2Step +
                      std::max(0, pots.r3 - trims) * kR3OhmsPerCode;
  const int divider = pots.divide100 ? 100 : pots.divide10 ? 10 : 1;
  return oscillatorHertz(ohms, divider, pots.x200);
}

}  // namespace bellmor::tool
