#include "filter_clocks.h"

#include <bit>
#include <cstdint>

#include "bellmor_common.h"
#include "number_text.h"
#include "typed_values.h"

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

bool IsFcOutOfRange(int filterType, double fc) {
  if (!isFilterType(filterType)) return true;
  return !(fc >= kMinFc && fc <= maxFc(filterType));
}

bool anyFcOutOfRange(const BoardSetting& setting) {
  return !outOfRangeChannels(setting).empty();
}

std::vector<int> outOfRangeChannels(const BoardSetting& setting) {
  std::vector<int> channels;
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (IsFcOutOfRange(setting.m_filterType[ch], setting.m_fc[ch])) channels.push_back(ch);
  return channels;
}

void deriveClockFrequencies(BoardSetting& setting) {
  for (int k = 0; k < kClockCount; ++k) {
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (setting.m_clockSource[ch] != k) continue;
      const double ratio = bellmor_filter_clock_ratio(setting.m_filterType[ch]);
      if (ratio > 0) setting.m_clockFrequency[k] = narrowToFloat(setting.m_fc[ch] * ratio);
      break;
    }
  }
}

namespace {

// "a", "a and b", "a, b and c".
std::string spokenList(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// One group of channels with the same cut-off and filter type: "channels 2 and 3 (135000 Hz;
// '3F Elliptic 100kHz' takes 0 to 100000 Hz)".
std::string rangeGroupText(const std::vector<int>& channels, const BoardSetting& setting) {
  std::vector<std::string> numbers;
  for (int ch : channels) numbers.push_back(std::to_string(ch));
  const int first = channels.front();
  const int type = setting.m_filterType[first];
  const char* typeText = bellmor_filter_type_text(type);
  return (channels.size() == 1 ? "channel " : "channels ") + spokenList(numbers) + " (" +
         hertzText(setting.m_fc[first]) + " Hz; " +
         (typeText ? "'" + std::string(typeText) + "' takes " + hertzText(kMinFc) + " to " +
                         hertzText(maxFc(type)) + " Hz)"
                   : "filter type " + std::to_string(type) + " is not in the list)");
}

}  // namespace

std::optional<std::string> outOfRangeReport(const BoardSetting& setting) {
  const std::vector<int> channels = outOfRangeChannels(setting);
  if (channels.empty()) return std::nullopt;
  const auto sameCase = [&](int a, int b) {
    return std::bit_cast<uint32_t>(setting.m_fc[a]) == std::bit_cast<uint32_t>(setting.m_fc[b]) &&
           setting.m_filterType[a] == setting.m_filterType[b];
  };
  std::vector<std::string> groups;
  for (size_t i = 0; i < channels.size();) {
    std::vector<int> group{channels[i++]};
    while (i < channels.size() && sameCase(group.front(), channels[i])) group.push_back(channels[i++]);
    groups.push_back(rangeGroupText(group, setting));
  }
  return "cut-off out of range on " + spokenList(groups);
}

}  // namespace bellmor::config
