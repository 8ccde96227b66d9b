#include "clock_calibration.h"

namespace bellmor::tool {
namespace {

constexpr int kHighestCode = 255;

// The largest code in 0..255 whose reading stays at or above 400 kHz (0 when none does), with
// its reading; none when a measurement failed.
std::optional<RangeTrim> largestCodeAbove(const std::function<std::optional<double>(int)>& at) {
  int low = 0, high = kHighestCode;  // the answer lies in [low, high]
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    const auto hertz = at(middle);
    if (!hertz) return std::nullopt;
    if (*hertz >= kCalibrationHertz)
      low = middle;
    else
      high = middle - 1;
  }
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
  RangeTrim best{coarse->coarse, fine->coarse, fine->hertz};
  // Closest to 400 kHz: the last code above it or the first one below.
  if (best.fine < kHighestCode) {
    const auto below = measure(best.coarse, best.fine + 1);
    if (!below) return std::nullopt;
    if (kCalibrationHertz - *below < best.hertz - kCalibrationHertz)
      best = {best.coarse, best.fine + 1, *below};
  }
  return best;
}

}  // namespace bellmor::tool
