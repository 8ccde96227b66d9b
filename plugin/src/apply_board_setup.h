// Programming the board from a module's record: one open, every setting of all eight channels,
// one close.
#pragma once

#include "board_calls.h"
#include "board_setup_record.h"

namespace bellmor::plugin {

// Opens the record's board, sends bypass, coupling and gain of channels 0 to 7, filter type
// (lowest bit of the index) and clock source of each pair through the pair's first channel, the
// four clock frequencies, the pacer clock and the band-pass mode, and closes the board. Stops at
// the first failing call and returns its code, closing the board when it was opened; otherwise
// returns the close's result. Values go to the board library as stored. Like every apply of this
// software it leaves its record for the board (apply_record.h), the record's setting given as a
// settings document would hold it.
int ApplyBoardSetup(const BoardSetupRecord& record, const BoardCalls& calls = CurrentBoardCalls());

}  // namespace bellmor::plugin
