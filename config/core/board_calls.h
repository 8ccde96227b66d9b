// The board library functions that applying a setting uses, as a table of function pointers, so
// that tests can put recorders in place of the board.
#pragma once

namespace bellmor::config {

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

// The BELLMOR_* functions of the board library.
const BoardCalls& BellmorBoardCalls();

}  // namespace bellmor::config
