// The table of board calls (bellmor_calls.h) that the plug-in's applies go through, so that tests
// can put a recorder in place of the board.
#pragma once

#include "bellmor_calls.h"

namespace bellmor::plugin {

using bellmor::bellmorBoardCalls;
using bellmor::BoardCalls;

// The table that applies use; the board library's unless a test replaced it.
const BoardCalls& CurrentBoardCalls();

// Replaces the table (null restores the board library's). The table must outlive its use.
void UseBoardCalls(const BoardCalls* calls);

}  // namespace bellmor::plugin
