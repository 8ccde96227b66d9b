// The program's board access for the tests: the shared recording board-call table ("GainLevel(3,
// 1)"), which answers with the results a test sets and serves a sixteen-byte EEPROM of its own;
// the meter reads nothing.
#pragma once

#include "board_access.h"
#include "recording_board.h"  // the shared table, board/testing

namespace bellmor::dunmore::testing {

using recording::BoardRecorder;

inline BoardRecorder& Recorder() {
  return recording::boardRecorder();
}

BoardAccess RecordingAccess();

}  // namespace bellmor::dunmore::testing
