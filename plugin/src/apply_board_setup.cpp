#include "apply_board_setup.h"

#include "apply_record.h"

namespace bellmor::plugin {
namespace {

// Sends every setting after the open; returns the first non-zero result or 0.
int SendSettings(const BoardSetupRecord& r, const BoardCalls& calls) {
  int result = 0;
  for (int c = 0; c < kBoardChannels && result == 0; ++c)
    result = calls.BypassChannel(c, r.m_bypass[c]);
  for (int c = 0; c < kBoardChannels && result == 0; ++c)
    result = calls.AC_Couple(c, r.m_acCouple[c]);
  for (int c = 0; c < kBoardChannels && result == 0; ++c) result = calls.GainLevel(c, r.m_gain[c]);
  // The board keeps one filter-type bit per pair: the index's lowest bit.
  for (int k = 0; k < kChannelPairs && result == 0; ++k)
    result = calls.FilterType(2 * k, r.m_filterType[k] & 1);
  for (int k = 0; k < kChannelPairs && result == 0; ++k)
    result = calls.ClockSource(2 * k, r.m_clockSource[k]);
  for (int n = 0; n < kFilterClocks && result == 0; ++n)
    result = calls.ClockFrequency(n, r.m_clockFrequency[n]);
  if (result == 0) result = calls.PacerClock(r.m_pacerClockSource, r.m_pacerClockDivider);
  if (result == 0) result = calls.BandPassMode(r.m_bandPassMode);
  return result;
}

}  // namespace

int ApplyBoardSetup(const BoardSetupRecord& record, const BoardCalls& calls) {
  const config::BoardSetting setting = AsBoardSetting(record);
  config::ApplyRecording recording(setting.m_boardNumber);
  const int opened = calls.OpenBoard(record.m_boardNumber);
  int sent = 0, closed = 0;
  if (opened == 0) {
    sent = SendSettings(record, calls);
    closed = calls.CloseBoard(record.m_boardNumber);
  }
  // The module's result line shows only result codes; a record that cannot be kept leaves the
  // board's filter types unknown to the other programs, which is what they then say.
  recording.finish(setting, opened == 0, opened == 0 && sent == 0 && closed == 0);
  if (opened != 0) return opened;
  return sent != 0 ? sent : closed;
}

}  // namespace bellmor::plugin
