// BoardSetupRecord: the 564-byte data record that the host allocates for every "BELLMOR" module
// and keeps with its documents as it stands. It is the module's whole state: one complete board
// setting and the result code of its last apply. Little-endian, 32-bit integers, IEEE
// single-precision frequencies in hertz, NUL-terminated ANSI names; no pointers, so the layout
// is the same in 32-bit and 64-bit processes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "board_setting.h"

namespace bellmor::plugin {

inline constexpr int kRecordChannelNames = 16;  // names stored; the dialog edits the first eight
inline constexpr int kChannelNameSize = 24;     // bytes per name slot
inline constexpr int kMaxChannelNameLength = 20;
inline constexpr int kBoardChannels = 8;
inline constexpr int kChannelPairs = 4;
inline constexpr int kFilterClocks = 4;

struct BoardSetupRecord {
  char m_channelNames[kRecordChannelNames][kChannelNameSize];
  int32_t m_boardNumber;                  // 0-based, for BELLMOR_OpenBoard
  int32_t m_bypass[kBoardChannels];       // passed unchanged to BELLMOR_BypassChannel
  int32_t m_acCouple[kBoardChannels];     // 0 or 1
  int32_t m_gain[kBoardChannels];         // gain list index
  int32_t m_filterType[kChannelPairs];    // filter type list index, by pair
  int32_t m_clockSource[kChannelPairs];   // clock source list index, by pair
  float m_clockFrequency[kFilterClocks];  // filter clocks 0 to 3
  float m_cutoff[kChannelPairs];          // by pair
  int32_t m_pacerClockSource;             // 0 to 3
  int32_t m_pacerClockDivider;            // 0 disables the pacer
  int32_t m_bandPassMode;                 // 0 or 1
  int32_t m_lastResult;                   // result code of the last apply
};

inline constexpr std::size_t kBoardSetupRecordSize = 564;

// The record is the module's stored format: every offset is fixed.
static_assert(sizeof(BoardSetupRecord) == kBoardSetupRecordSize);
static_assert(std::is_standard_layout_v<BoardSetupRecord>);
static_assert(std::is_trivially_copyable_v<BoardSetupRecord>);
static_assert(std::endian::native == std::endian::little);
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(offsetof(BoardSetupRecord, m_channelNames) == 0);
static_assert(offsetof(BoardSetupRecord, m_boardNumber) == 384);
static_assert(offsetof(BoardSetupRecord, m_bypass) == 388);
static_assert(offsetof(BoardSetupRecord, m_acCouple) == 420);
static_assert(offsetof(BoardSetupRecord, m_gain) == 452);
static_assert(offsetof(BoardSetupRecord, m_filterType) == 484);
static_assert(offsetof(BoardSetupRecord, m_clockSource) == 500);
static_assert(offsetof(BoardSetupRecord, m_clockFrequency) == 516);
static_assert(offsetof(BoardSetupRecord, m_cutoff) == 532);
static_assert(offsetof(BoardSetupRecord, m_pacerClockSource) == 548);
static_assert(offsetof(BoardSetupRecord, m_pacerClockDivider) == 552);
static_assert(offsetof(BoardSetupRecord, m_bandPassMode) == 556);
static_assert(offsetof(BoardSetupRecord, m_lastResult) == 560);

// Fills every field with a new module's defaults: channel c named "<className> <c>", channel 0
// bypassed and 1 to 7 filtered, gain "1", filter type 0, pair k on filter clock k, every clock at
// 1000000.0 Hz (the default cut-off 20000.0 Hz times filter type 0's ratio 50), pacer disabled,
// band-pass off, last result SUCCESSFUL. A class name longer than a name slot is cut to fit.
void FillDefaultRecord(BoardSetupRecord& record, const char* className);

// The record's setting as a settings document holds it: the board counted from 1, a channel's
// bypass flag where the record keeps its "filtered" flag, and each pair's filter type, clock
// source and cut-off on both of its channels.
config::BoardSetting AsBoardSetting(const BoardSetupRecord& record);

}  // namespace bellmor::plugin
