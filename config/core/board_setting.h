// One complete setting of one Bellmor board, as a settings document holds it: the board number as
// the user counts it (from 1), per-channel switches, list indexes and cut-offs, the four internal
// clock frequencies, the pacer and the band-pass mode. Values are kept exactly as a file or the
// profile gave them; the board library rejects what it cannot take.
#pragma once

#include <cstdint>

namespace bellmor::config {

inline constexpr int kChannelCount = 8;
inline constexpr int kClockCount = 4;

// Member order and widths are those of the settings file (settings_file.h).
struct BoardSetting {
  int32_t m_boardNumber = 0;
  float m_clockFrequency[kClockCount] = {};
  int32_t m_bypass[kChannelCount] = {};
  int32_t m_acCouple[kChannelCount] = {};
  int32_t m_gain[kChannelCount] = {};
  int32_t m_filterType[kChannelCount] = {};
  int32_t m_clockSource[kChannelCount] = {};
  float m_fc[kChannelCount] = {};
  int32_t m_pacerClockSource = 0;
  int32_t m_pacerClockDivider = 0;
  int32_t m_bandPassMode = 0;
};

// The board library counts boards from 0, the user from 1. Wrapping arithmetic keeps a board
// number of INT_MIN from a file defined; the library refuses the result as out of range.
inline int32_t libraryBoardNumber(int32_t userBoardNumber) {
  return static_cast<int32_t>(static_cast<uint32_t>(userBoardNumber) - 1u);
}

}  // namespace bellmor::config
