// What the settings form keeps consistent while a setting is edited, as plain functions on a
// setting, so that every editor (the form, the command-line tool, scripts) derives the same
// values. Channels 2n and 2n+1 share one filter type and one clock source on the board, so the
// odd channel follows its even partner. A channel on the same clock as an earlier channel cannot
// choose its own cut-off: it follows from the earlier channel's, scaled by the two filter types'
// clock ratios. The internal clock frequencies then follow from the cut-offs as on Apply.
#pragma once

#include "board_setting.h"

namespace bellmor::config {

// Copies the filter type and clock source of each even channel to the odd channel after it.
void followEvenChannels(BoardSetting& setting);

// For ch = 1..7 in ascending order, the nearest earlier channel j on the same clock source sets
// m_fc[ch] = m_fc[j] x ratio(j's type) / ratio(ch's type), rounded to two decimals as the form
// shows it; so a chain of channels on one clock follows the lowest of them, each step rounded.
// External clocks are shared like internal ones. A channel whose filter type (or whose partner's)
// is not in the list keeps its cut-off.
void deriveSharedCutOffs(BoardSetting& setting);

// All of the form's rules in the order the form applies them before sending a setting: the odd
// channels follow, the shared cut-offs follow, then the internal clock frequencies
// (deriveClockFrequencies).
void applyFormRules(BoardSetting& setting);

// What the form derives from a setting it opens before Apply checks and sends it: filling its
// boxes derives the shared cut-offs, Apply the internal clock frequencies. So the range check
// sees the cut-offs that the shared clocks really give. The odd channels are left as they are:
// the form copies an even channel's list to its partner only when that list is changed.
void deriveForApply(BoardSetting& setting);

}  // namespace bellmor::config
