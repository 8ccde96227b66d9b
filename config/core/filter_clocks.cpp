#include "filter_clocks.h"

#include "bellmor_common.h"
#include "number_text.h"

namespace bellmor::config {
namespace {

// The Bessel types' limits are ten times their names' figures; the board library refuses the
// clock frequencies that the highest of these cut-offs lead to.
constexpr double kMaxFc[BELLMOR_FILTER_TYPE_COUNT] = {100000, 50000,    39500,    50000, 50000,
                                                      100000, 333333.3, 666666.6, 50000, 100000,
                                                      50000,  100000,   100000,   200000};

bool isFilterType(int filterType) {
  return static_cast<unsigned>(filterType) < static_cast<unsigned>(BELLMOR_FILTER_TYPE_COUNT);
}

}  // namespace

double maxFc(int filterType) {
  return isFilterType(filterType) ? kMaxFc[filterType] : 0.0;
}

std::optional<FcRange> fcRange(int filterType) {
  if (!isFilterType(filterType)) return std::nullopt;
  return FcRange{kMinFc, kMaxFc[filterType]};
}

bool IsFcOutOfRange(int filterType, double fc) {
  if (!isFilterType(filterType)) return true;
  // Written as a negated inside test because comparisons with a NaN are false, which makes it out
  // of range.
  return !(fc >= kMinFc && fc <= maxFc(filterType));
}

void deriveClockFrequencies(BoardSetting& setting) {
  for (int k = 0; k < kClockCount; ++k) {
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (setting.m_clockSource[ch] != k) continue;
      const double ratio = bellmor_filter_clock_ratio(setting.m_filterType[ch]);
      // Type 4 has ratio 100, so a cut-off of 1000 Hz gives a clock of 100000 Hz.
      if (ratio > 0) setting.m_clockFrequency[k] = narrowToFloat(setting.m_fc[ch] * ratio);
      // Outside the ratio test: a first channel with an unlisted type still ends the search, and
      // the clock keeps its value.
      break;
    }
  }
}

}  // namespace bellmor::config
