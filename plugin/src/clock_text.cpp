#include "clock_text.h"

#include <optional>

#include "bellmor_common.h"
#include "field_numbers.h"

namespace bellmor::plugin {
namespace {

// The pair's filter clock: its cut-off times its filter type's clock ratio. The set-up dialog
// holds the ratios and multiplies at single precision, where the configuration form works in
// double precision. None for a filter type outside the list.
std::optional<float> PairFilterClock(const BoardSetupRecord& record, int pair) {
  const double ratio = bellmor_filter_clock_ratio(record.m_filterType[pair]);
  if (ratio <= 0) return std::nullopt;
  return record.m_cutoff[pair] * static_cast<float>(ratio);
}

}  // namespace

std::string UpdateFilterClock(BoardSetupRecord& record, int pair) {
  const int source = record.m_clockSource[pair];
  if (bellmor_is_external_clock(source)) return " External";
  if (!bellmor_is_internal_clock(source)) return "";
  if (const auto clock = PairFilterClock(record, pair)) record.m_clockFrequency[source] = *clock;
  return FrequencyText(record.m_clockFrequency[source]);
}

std::string PacerClockText(const BoardSetupRecord& record) {
  if (record.m_pacerClockDivider == 0) return " Disabled";
  if (!bellmor_is_internal_clock(record.m_pacerClockSource)) return "";
  return FrequencyText(record.m_clockFrequency[record.m_pacerClockSource] /
                       static_cast<float>(record.m_pacerClockDivider));
}

}  // namespace bellmor::plugin
