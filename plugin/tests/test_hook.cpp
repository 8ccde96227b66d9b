// The tests' copy of the plug-in exports one more function: it replaces the board-call table, so
// that host tests can record the exact board-library calls of the loaded plug-in. A recorder is
// no board, so nothing is recorded about a board while it stands in.
#include "board_calls.h"
#include "board_places.h"

extern "C" __attribute__((visibility("default"))) void FernhookTestUseBoardCalls(
    const bellmor::plugin::BoardCalls* calls) {
  bellmor::plugin::UseBoardCalls(calls);
  if (calls) bellmor::config::installBoardPlaces(bellmor::config::nowhere());
}
