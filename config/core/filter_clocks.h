// Cut-off limits per filter type and the internal clock frequencies that follow from the
// channels' cut-offs. A filter type index outside the list has no limits and no clock ratio, so
// such a channel always counts as out of range and never sets a clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_setting.h"

namespace bellmor::config {

// Highest accepted cut-off in Hz for a filter type; 0 outside the list.
double maxFc(int filterType);
// Lowest accepted cut-off in Hz, the same for every filter type.
inline constexpr double kMinFc = 0.0;

// True when `fc` lies outside the filter type's limits (both limits are accepted values), when the
// filter type is not in the list, or when `fc` is not a number.
bool IsFcOutOfRange(int filterType, double fc);

// True when any of the eight channels is out of range; every channel is tested, bypassed ones and
// those on an external clock included.
bool anyFcOutOfRange(const BoardSetting& setting);
// The channels that are out of range, in order.
std::vector<int> outOfRangeChannels(const BoardSetting& setting);

// The form's message for a setting that the range check refuses.
inline constexpr const char* kFcOutOfRangeMessage =
    "ERROR: Fc out of range on at least one channel.";
// One sentence naming each out-of-range channel with its cut-off and its filter type's range
// ("cut-off out of range on channels 4 and 5 (150000 Hz; '3F Elliptic 100kHz' takes 0 to
// 100000 Hz)"; channels next to each other with the same cut-off and type are named together);
// none when every cut-off is in range.
std::optional<std::string> outOfRangeReport(const BoardSetting& setting);

// For each internal clock k, the lowest-numbered channel on clock source k sets
// m_clockFrequency[k] = m_fc[ch] x the clock ratio of its filter type. A clock that no channel
// uses keeps its value (the pacer may be using it).
void deriveClockFrequencies(BoardSetting& setting);

}  // namespace bellmor::config
