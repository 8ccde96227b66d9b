/*
 * Works out the clock values that the dialog shows. UpdateFilterClock also writes its result into
 * the record, where PacerClockText reads it, so a pair's clock must be updated before the pacer
 * text is made.
 */
#include "clock_text.h"

#include "bellmor_common.h"
#include "field_numbers.h"

namespace bellmor::plugin {
namespace {

bool InRange(int value, int count) {
  return value >= 0 && value < count;
}

}  // namespace

std::string UpdateFilterClock(BoardSetupRecord& record, int pair) {
  const int source = record.m_clockSource[pair];
  if (InRange(source, BELLMOR_CLOCK_SOURCE_COUNT) && !InRange(source, BELLMOR_CLOCK_COUNT))
    return " External";
  if (!InRange(source, BELLMOR_CLOCK_COUNT)) return "";
  const int filterType = record.m_filterType[pair];
  if (InRange(filterType, BELLMOR_FILTER_TYPE_COUNT)) {
    const float ratio = static_cast<float>(bellmor_filter_clock_ratio(filterType));
    // A cut-off of 20000 Hz with ratio 50 gives 1000000 Hz. Pairs with the same source share this
    // entry, so the last update wins.
    record.m_clockFrequency[source] = record.m_cutoff[pair] * ratio;
  }
  return FrequencyText(record.m_clockFrequency[source]);
}

std::string PacerClockText(const BoardSetupRecord& record) {
  // Tested first, so the division below never sees a zero divider.
  if (record.m_pacerClockDivider == 0) return " Disabled";
  if (!InRange(record.m_pacerClockSource, BELLMOR_PACER_SOURCE_COUNT)) return "";
  return FrequencyText(record.m_clockFrequency[record.m_pacerClockSource] /
                       static_cast<float>(record.m_pacerClockDivider));
}

}  // namespace bellmor::plugin
