/*
 * Finds the codes that bring each clock range closest to the calibration frequency by sending
 * codes to the board and reading a meter. calibrateClocks wraps both steps in one measuring
 * function per range, and calibrateRange bisects with it, first over coarse and then over fine. A
 * failed measurement travels back as an empty optional and ends the whole run, with its cause left
 * in the outcome.
 */
#include "clock_calibration.h"

namespace bellmor::config {
namespace {

constexpr int kHighestCode = 255;

// The largest code in 0..255 whose reading stays at or above 400 kHz (0 when none does), with
// its reading; none when a measurement failed.
std::optional<RangeTrim> largestCodeAbove(const std::function<std::optional<double>(int)>& at) {
  // Relies on readings that fall as the code grows. The 256 candidates take eight halvings, plus
  // the final measurement.
  int low = 0, high = kHighestCode;  // the answer lies in [low, high]
  while (low < high) {
    // Rounds up so that the range shrinks each time: with low 4 and high 5 it tries 5, whereas 4
    // would leave low unchanged forever.
    const int middle = (low + high + 1) / 2;
    const auto hertz = at(middle);
    if (!hertz) return std::nullopt;
    if (*hertz >= kCalibrationHertz)
      low = middle;
    else
      high = middle - 1;
  }
  // The last code tried need not be the answer, and code 0 is never tried in the loop, so the
  // result is measured once more.
  const auto hertz = at(low);
  if (!hertz) return std::nullopt;
  return RangeTrim{low, 0, *hertz};
}

}  // namespace

std::optional<RangeTrim> calibrateRange(const MeasureRange& measure) {
  const auto coarse = largestCodeAbove([&](int code) { return measure(code, 0); });
  if (!coarse) return std::nullopt;
  const auto fine = largestCodeAbove([&](int code) { return measure(coarse->coarse, code); });
  if (!fine) return std::nullopt;
  // The search returns its code in the coarse member whichever code it varied, hence fine->coarse.
  RangeTrim best{coarse->coarse, fine->coarse, fine->hertz};
  // Closest to 400 kHz: the last code above it or the first one below.
  if (best.fine < kHighestCode) {
    const auto below = measure(best.coarse, best.fine + 1);
    if (!below) return std::nullopt;
    // With 400300 Hz above and 399900 Hz below, 100 is less than 300 and the lower reading wins; a
    // tie keeps the upper. If even fine 0 reads too low, the right side is negative and the code
    // stays 0.
    if (kCalibrationHertz - *below < best.hertz - kCalibrationHertz)
      best = {best.coarse, best.fine + 1, *below};
  }
  return best;
}

ClocksCalibration calibrateClocks(int boardNumber, int first, int last,
                                  const CalibrationBytes& bytes, const ReadMeter& meter,
                                  const std::function<void(int clock, bool r2)>& starting,
                                  const BoardCalls& calls) {
  ClocksCalibration outcome;
  outcome.bytes = bytes;
  for (int clock = first; clock <= last; ++clock)
    for (bool r2 : {false, true}) {
      // Sends one range's codes and reads the meter; none after the first failure.
      const MeasureRange measure = [&](int coarse, int fine) -> std::optional<double> {
        outcome.result =
            CalibrateClock(boardNumber, clock, r2 ? 0 : coarse, r2 ? coarse : 0, fine, calls);
        if (outcome.result != 0) return std::nullopt;
        const auto hertz = meter(clock);
        // result stays 0 here, which is how a caller tells a meter failure from a board failure.
        outcome.meterFailed = !hertz;
        return hertz;
      };
      if (starting) starting(clock, r2);
      // R2 of clock 2 starts at 4 * 2 + 2 = 10, with its fine byte at 11.
      const int at = 4 * clock + (r2 ? 2 : 0);
      RangeCalibration range{clock, r2, {}, {}};
      range.before.coarse = bellmor_calibration_value(at, outcome.bytes[at]);
      range.before.fine = bellmor_calibration_value(at + 1, outcome.bytes[at + 1]);
      const auto before = measure(range.before.coarse, range.before.fine);
      if (!before) return outcome;
      range.before.hertz = *before;
      const auto trim = calibrateRange(measure);
      // Leaving here keeps the ranges already finished; the failed one is not listed and its two
      // bytes stay as they were.
      if (!trim) return outcome;
      range.after = *trim;
      outcome.bytes[at] = static_cast<uint8_t>(trim->coarse);
      outcome.bytes[at + 1] = static_cast<uint8_t>(trim->fine);
      outcome.ranges.push_back(range);
    }
  return outcome;
}

CalibrationNote calibrationNote(const std::string& program,
                                const std::vector<RangeCalibration>& ranges) {
  CalibrationNote note{program, {}, std::nullopt};
  for (const RangeCalibration& r : ranges)
    for (const RangeTrim& trim : {r.before, r.after})
      note.readings.push_back(
          {r.clock, r.r2, trim.coarse, trim.fine, trim.hertz, calibrationErrorPercent(trim.hertz)});
  return note;
}

}  // namespace bellmor::config
