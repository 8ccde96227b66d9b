// The shared recording board-call table (board/testing: every call as text, "GainLevel(3, 1)",
// answering 0 except where a test named a call's answer), installed while a RecordingBoard is
// alive: by default into this program's copy of the plug-in's core, else by the installer given
// (a loaded plug-in's).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board_calls.h"
#include "recording_board.h"  // the shared table, board/testing

namespace bellmor::plugin::testing {

class RecordingBoard {
 public:
  using Installer = std::function<void(const BoardCalls*)>;
  explicit RecordingBoard(Installer install = UseBoardCalls);
  ~RecordingBoard();  // restores the board library's table

  // The call whose text equals `call` answers `result` (every time it is made).
  void Answer(const std::string& call, int result) {
    recording::boardRecorder().answer(call, result);
  }
  // Every OpenBoard answers `result`.
  void AnswerOpen(int result) { recording::boardRecorder().answerEvery("OpenBoard", result); }

  const std::vector<std::string>& Calls() const { return recording::boardRecorder().calls; }
  void Clear() { recording::boardRecorder().calls.clear(); }

 private:
  Installer m_install;
};

// The calls that applying a new module's default record makes on a board that accepts
// everything.
std::vector<std::string> DefaultApplyCalls();

}  // namespace bellmor::plugin::testing
