// The board library functions that an apply uses, as a table of function pointers: the plug-in
// calls the board through the table in use, so that tests can put a recorder in its place.
#pragma once

namespace bellmor::plugin {

struct BoardCalls {
  int (*OpenBoard)(int board);
  int (*CloseBoard)(int board);
  int (*BypassChannel)(int channel, int filtered);
  int (*AC_Couple)(int channel, int acCoupled);
  int (*GainLevel)(int channel, int gainIndex);
  int (*FilterType)(int channel, int filterTypeIndex);
  int (*ClockSource)(int channel, int clockSourceIndex);
  int (*ClockFrequency)(int clock, float frequency);
  int (*PacerClock)(int source, int divider);
  int (*BandPassMode)(int on);
};

// The BELLMOR_* functions of libBELLMOR.so.
const BoardCalls& BellmorBoardCalls();

// The table that applies use; the board library's unless a test replaced it.
const BoardCalls& CurrentBoardCalls();

// Replaces the table (null restores the board library's). The table must outlive its use.
void UseBoardCalls(const BoardCalls* calls);

}  // namespace bellmor::plugin
