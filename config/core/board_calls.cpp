/*
 * Gathers the board library's functions in one table shared by every caller; the entries are
 * positional, so their order must match BoardCalls.
 */
#include "board_calls.h"

#include "bellmor.h"

namespace bellmor::config {

const BoardCalls& BellmorBoardCalls() {
  static const BoardCalls calls = {
      BELLMOR_OpenBoard,  BELLMOR_CloseBoard,  BELLMOR_BypassChannel, BELLMOR_AC_Couple,
      BELLMOR_GainLevel,  BELLMOR_FilterType,  BELLMOR_ClockSource,   BELLMOR_ClockFrequency,
      BELLMOR_PacerClock, BELLMOR_BandPassMode};
  return calls;
}

}  // namespace bellmor::config
