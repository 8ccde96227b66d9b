/*
 * Predicts where each internal clock really ends up when its requested frequency is turned into
 * pot settings with a given calibration, and lists the clocks that miss by more than a tolerance.
 * The settings come from ComputeClockSettings; landedHertz turns them back into a frequency. The
 * table is either passed in or fetched through the board calls.
 */
#include "clock_landing.h"

#include <cmath>
#include <cstdio>

#include "bellmor_clock_synthesis.h"
#include "typed_values.h"

namespace bellmor::config {
namespace {

ClockCalibration calibrationOf(int clock, const CalibrationTable& table) {
  // With four bytes a clock, clock 2 takes bytes 8 to 11, in the order R1 coarse, R1 fine, R2
  // coarse, R2 fine.
  const int at = BELLMOR_CALIBRATION_BYTES_PER_CLOCK * clock;
  return {table[at], table[at + 1], table[at + 2], table[at + 3]};
}

// The range divider that the AD5241's instruction byte selects.
double rangeDivider(int div) {
  return div == 16 ? 10.0 : div == 8 ? 100.0 : 1.0;
}

// The frequency the oscillator runs at with the resistance the pots realise; 0 when they realise
// none.
double landedHertz(const ClockSettings& s) {
  const double ohms = static_cast<double>(s.aR1) + s.aR2 + s.aR3;
  // Written as a negation so that a NaN sum is caught too.
  if (!(ohms > 0)) return 0;
  const double oscillator = static_cast<double>(static_cast<float>(BELLMOR_OSCILLATOR_CONSTANT));
  return oscillator / (rangeDivider(s.div) * ohms) / (s.x200 ? BELLMOR_X200_FACTOR : 1.0);
}

std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

std::vector<ClockLanding> clocksOffTheirRequest(const BoardSetting& setting,
                                                const CalibrationTable& table,
                                                double tolerancePercent) {
  std::vector<ClockLanding> off;
  for (int k = 0; k < kClockCount; ++k) {
    const float requested = setting.m_clockFrequency[k];
    // Skips clocks with no usable request: zero, negative, NaN or above the highest frequency. It
    // also keeps the division by the request below valid.
    if (!(requested > 0) || requested > kHighestClockFrequency) continue;
    const ClockCalibration cal = calibrationOf(k, table);
    // A coarse value of 0 makes a pot step infinite: no landing to speak of.
    if (cal.r1Coarse == 0 || cal.r2Coarse == 0) continue;
    const double landed = landedHertz(ComputeClockSettings(requested, cal));
    if (landed <= 0) continue;
    // Signed, positive when the clock runs fast: 1012 Hz for a requested 1000 Hz gives +1.2. An
    // error exactly at the tolerance is not listed.
    const double error = (landed / requested - 1.0) * 100.0;
    if (std::fabs(error) > tolerancePercent) off.push_back({k, requested, landed, error});
  }
  return off;
}

std::vector<ClockLanding> clocksOffTheirRequestAsApplied(const BoardSetting& setting,
                                                         const BoardCalls& calls) {
  CalibrationTable table{};
  // A table that cannot be read gives an empty list, the same result as when no clock is off.
  if (calls.CalibrationTable(table.data()) != 0) return {};
  return clocksOffTheirRequest(setting, table);
}

std::string clockLandingText(const ClockLanding& landing) {
  return "Internal Clock " + std::to_string(landing.clock + 1) + " lands at " +
         number(landing.landed) + " Hz, " + (landing.errorPercent >= 0 ? "+" : "") +
         number(landing.errorPercent) + " % from the " +
         hertzText(static_cast<float>(landing.requested)) +
         " Hz asked for, with this board's calibration";
}

}  // namespace bellmor::config
