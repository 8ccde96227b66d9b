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

bool IsFilterType(int filterType) {
  return static_cast<unsigned>(filterType) < static_cast<unsigned>(BELLMOR_FILTER_TYPE_COUNT);
}

}  // namespace

double MaxFc(int filterType) {
  return IsFilterType(filterType) ? kMaxFc[filterType] : 0.0;
}

bool IsFcOutOfRange(int filterType, double fc) {
  if (!IsFilterType(filterType)) return true;
  return !(fc >= kMinFc && fc <= MaxFc(filterType));
}

bool AnyFcOutOfRange(const BoardSetting& setting) {
  return !OutOfRangeChannels(setting).empty();
}

std::vector<int> OutOfRangeChannels(const BoardSetting& setting) {
  std::vector<int> channels;
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (IsFcOutOfRange(setting.m_filterType[ch], setting.m_fc[ch])) channels.push_back(ch);
  return channels;
}

void DeriveClockFrequencies(BoardSetting& setting) {
  for (int k = 0; k < kClockCount; ++k) {
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (setting.m_clockSource[ch] != k) continue;
      const double ratio = bellmor_filter_clock_ratio(setting.m_filterType[ch]);
      if (ratio > 0) setting.m_clockFrequency[k] = NarrowToFloat(setting.m_fc[ch] * ratio);
      break;
    }
  }
}

std::optional<std::string> OutOfRangeReport(const BoardSetting& setting) {
  const std::vector<int> channels = OutOfRangeChannels(setting);
  if (channels.empty()) return std::nullopt;
  std::string list;
  for (int ch : channels) list += (list.empty() ? "" : ", ") + std::to_string(ch);
  return std::string(kFcOutOfRangeMessage) + (channels.size() == 1 ? " (channel " : " (channels ") +
         list + ")";
}

}  // namespace bellmor::config
