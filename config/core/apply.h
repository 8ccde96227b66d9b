// Applying a setting to its board: remember it in the profile, open the board, send every
// channel, clock, pacer and band-pass setting in a fixed order, and close the board.
#pragma once

#include <string>

#include "board_calls.h"
#include "board_setting.h"

namespace bellmor::config {

// The board's part of an apply: the results of opening the setting's board, of sending every
// group in order (stopping at the first failing call) and of closing it (only when it was opened).
struct BoardProgramming {
  int opened = 0;
  int sent = 0;
  int closed = 0;
  bool reachedBoard() const { return opened == 0; }
  bool succeeded() const { return opened == 0 && sent == 0 && closed == 0; }
  // The index into the result-message table: 0, else the negated first non-zero result code.
  int resultIndex() const;
};
BoardProgramming ProgramBoard(const BoardSetting& setting,
                              const BoardCalls& calls = bellmorBoardCalls());

// Returns the index into the result-message table: 0 on success, else the negated first
// non-zero result code. The profile is written before the board is opened, whatever follows;
// `*profileStored` (when not null) tells whether that write succeeded, which does not change
// what reaches the board. Sending stops at the first failing call; the board is closed whenever
// it was opened. The apply leaves its record for the board (apply_record.h); `*recordProblem`
// (when not null) says why none could be kept, and is cleared otherwise.
int ApplyToBoard(const BoardSetting& setting, const BoardCalls& calls = bellmorBoardCalls(),
                 bool* profileStored = nullptr, std::string* recordProblem = nullptr);

}  // namespace bellmor::config
