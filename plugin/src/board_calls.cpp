/*
 * Keeps one process-wide pointer to the replacement table; while it is null, lookups use the board
 * library's.
 */
#include "board_calls.h"

namespace bellmor::plugin {
namespace {

const BoardCalls* g_calls = nullptr;

}  // namespace

const BoardCalls& CurrentBoardCalls() {
  return g_calls ? *g_calls : bellmorBoardCalls();
}

void UseBoardCalls(const BoardCalls* calls) {
  g_calls = calls;
}

}  // namespace bellmor::plugin
