#include "board_calls.h"

#include "bellmor.h"

namespace bellmor::plugin {
namespace {

const BoardCalls* g_calls = nullptr;

}  // namespace

const BoardCalls& BellmorBoardCalls() {
  static const BoardCalls calls = {
      BELLMOR_OpenBoard,  BELLMOR_CloseBoard,  BELLMOR_BypassChannel, BELLMOR_AC_Couple,
      BELLMOR_GainLevel,  BELLMOR_FilterType,  BELLMOR_ClockSource,   BELLMOR_ClockFrequency,
      BELLMOR_PacerClock, BELLMOR_BandPassMode};
  return calls;
}

const BoardCalls& CurrentBoardCalls() {
  return g_calls ? *g_calls : BellmorBoardCalls();
}

void UseBoardCalls(const BoardCalls* calls) {
  g_calls = calls;
}

}  // namespace bellmor::plugin
