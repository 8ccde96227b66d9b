// Cut-off limits per filter type and the internal clock frequencies that follow from the
// channels' cut-offs; the form's model (form_model.h) applies them. A filter type index outside
// the list has no limits and no clock ratio, so such a channel always counts as out of range and
// never sets a clock.
#pragma once

#include <optional>

#include "board_setting.h"

namespace bellmor::config {

// The cut-offs a filter type accepts, both limits included.
struct FcRange {
  double least = 0.0;
  double most = 0.0;
};

// Highest accepted cut-off in Hz for a filter type; 0 outside the list.
double maxFc(int filterType);
// Lowest accepted cut-off in Hz, the same for every filter type.
inline constexpr double kMinFc = 0.0;

// The filter type's range; none outside the list.
std::optional<FcRange> fcRange(int filterType);

// True when `fc` lies outside the filter type's limits (both limits are accepted values), when the
// filter type is not in the list, or when `fc` is not a number.
bool IsFcOutOfRange(int filterType, double fc);

// For each internal clock k, the lowest-numbered channel on clock source k sets
// m_clockFrequency[k] = m_fc[ch] x the clock ratio of its filter type. A clock that no channel
// uses keeps its value (the pacer may be using it).
void deriveClockFrequencies(BoardSetting& setting);

}  // namespace bellmor::config
