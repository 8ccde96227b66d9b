/*
 * Builds the first contents of a module's record and turns a stored record into the setting that
 * an apply records, which has one entry per channel where the record has one per pair.
 */
#include "board_setup_record.h"

#include <cstdio>
#include <cstring>

namespace bellmor::plugin {

void FillDefaultRecord(BoardSetupRecord& record, const char* className) {
  // Clears the bytes after each name's terminator too, so the stored record carries no leftover
  // memory.
  std::memset(&record, 0, sizeof record);
  // All sixteen slots get a name; snprintf keeps at most 23 characters and the terminator.
  for (int c = 0; c < kRecordChannelNames; ++c)
    std::snprintf(record.m_channelNames[c], kChannelNameSize, "%s %d", className, c);
  record.m_boardNumber = 0;
  for (int c = 0; c < kBoardChannels; ++c) {
    record.m_bypass[c] = c == 0 ? 0 : 1;
    record.m_acCouple[c] = 0;
    record.m_gain[c] = 1;
  }
  for (int k = 0; k < kChannelPairs; ++k) {
    record.m_filterType[k] = 0;
    record.m_clockSource[k] = k;
    record.m_cutoff[k] = 20000.0f;
  }
  for (int n = 0; n < kFilterClocks; ++n) record.m_clockFrequency[n] = 1000000.0f;
  record.m_pacerClockSource = 0;
  record.m_pacerClockDivider = 0;
  record.m_bandPassMode = 0;
  record.m_lastResult = 0;
}

config::BoardSetting AsBoardSetting(const BoardSetupRecord& record) {
  config::BoardSetting s;
  // Wrapping arithmetic: any stored board number gives a defined one.
  s.m_boardNumber = static_cast<int32_t>(static_cast<uint32_t>(record.m_boardNumber) + 1u);
  for (int c = 0; c < kBoardChannels; ++c) {
    // The flag turns over: a stored 0 becomes 1, and any other value becomes 0.
    s.m_bypass[c] = record.m_bypass[c] != 0 ? 0 : 1;
    s.m_acCouple[c] = record.m_acCouple[c];
    s.m_gain[c] = record.m_gain[c];
    // Integer division finds the pair: channels 6 and 7 both read entry 3.
    s.m_filterType[c] = record.m_filterType[c / 2];
    s.m_clockSource[c] = record.m_clockSource[c / 2];
    s.m_fc[c] = record.m_cutoff[c / 2];
  }
  for (int n = 0; n < kFilterClocks; ++n) s.m_clockFrequency[n] = record.m_clockFrequency[n];
  s.m_pacerClockSource = record.m_pacerClockSource;
  s.m_pacerClockDivider = record.m_pacerClockDivider;
  s.m_bandPassMode = record.m_bandPassMode;
  return s;
}

}  // namespace bellmor::plugin
