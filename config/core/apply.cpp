#include "apply.h"

#include <cstdint>

#include "apply_record.h"
#include "profile.h"

namespace bellmor::config {
namespace {

// Sends the setting, group by group; returns the first non-zero result or 0.
int sendSetting(const BoardSetting& s, const BoardCalls& calls) {
  int r = 0;
  // BypassChannel takes a "filtered" flag, while the setting's m_bypass holds "bypassed".
  for (int ch = 0; ch < kChannelCount && r == 0; ++ch)
    r = calls.BypassChannel(ch, s.m_bypass[ch] ^ 1);
  for (int ch = 0; ch < kChannelCount && r == 0; ++ch) r = calls.AC_Couple(ch, s.m_acCouple[ch]);
  for (int ch = 0; ch < kChannelCount && r == 0; ++ch) r = calls.GainLevel(ch, s.m_gain[ch]);
  for (int ch = 0; ch < kChannelCount && r == 0; ++ch) r = calls.FilterType(ch, s.m_filterType[ch]);
  for (int ch = 0; ch < kChannelCount && r == 0; ++ch)
    r = calls.ClockSource(ch, s.m_clockSource[ch]);
  for (int k = 0; k < kClockCount && r == 0; ++k)
    r = calls.ClockFrequency(k, s.m_clockFrequency[k]);
  if (r == 0) r = calls.PacerClock(s.m_pacerClockSource, s.m_pacerClockDivider);
  if (r == 0) r = calls.BandPassMode(s.m_bandPassMode);
  return r;
}

}  // namespace

int BoardProgramming::resultIndex() const {
  if (opened != 0) return -opened;
  return sent != 0 ? -sent : -closed;
}

BoardProgramming ProgramBoard(const BoardSetting& setting, const BoardCalls& calls) {
  BoardProgramming programming;
  const int board = libraryBoardNumber(setting.m_boardNumber);
  programming.opened = calls.OpenBoard(board);
  if (programming.opened == 0) {
    programming.sent = sendSetting(setting, calls);
    programming.closed = calls.CloseBoard(board);
  }
  return programming;
}

int ApplyToBoard(const BoardSetting& setting, const BoardCalls& calls, bool* profileStored,
                 std::string* recordProblem) {
  // The profile only remembers the setting for the next new document; failing to store it does
  // not change what reaches the board, so it is the caller's to report.
  const bool stored = writeProfile(setting);
  if (profileStored) *profileStored = stored;
  ApplyRecording recording(setting.m_boardNumber);
  const BoardProgramming programming = ProgramBoard(setting, calls);
  const auto problem =
      recording.finish(setting, programming.reachedBoard(), programming.succeeded());
  if (recordProblem) *recordProblem = problem.value_or(std::string());
  return programming.resultIndex();
}

}  // namespace bellmor::config
