// Applying a setting to its board: remember it in the profile, open the board, send every
// channel, clock, pacer and band-pass setting in a fixed order, and close the board.
#pragma once

#include <string>

#include "board_calls.h"
#include "board_setting.h"

namespace bellmor::config {

// Returns the index into the result-message table: 0 on success, else the negated first
// non-zero result code. The profile is written before the board is opened, whatever follows;
// `*profileStored` (when not null) tells whether that write succeeded, which does not change
// what reaches the board. Sending stops at the first failing call; the board is closed whenever
// it was opened. The apply leaves its record for the board (apply_record.h); `*recordProblem`
// (when not null) says why none could be kept, and is cleared otherwise.
int ApplyToBoard(const BoardSetting& setting, const BoardCalls& calls = bellmorBoardCalls(),
                 bool* profileStored = nullptr, std::string* recordProblem = nullptr);

}  // namespace bellmor::config
