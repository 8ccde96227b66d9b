// A board-call table for tests that writes down every call as text ("GainLevel(3, 1)") and
// answers 0, except where a test named a call's answer. Installed for the plug-in while alive.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "board_calls.h"

namespace bellmor::plugin::testing {

class RecordingBoard {
 public:
  RecordingBoard();   // installs the recorder with UseBoardCalls
  ~RecordingBoard();  // restores the board library's table

  // The call whose text equals `call` answers `result` (every time it is made).
  void Answer(const std::string& call, int result) { m_answers[call] = result; }
  // Every OpenBoard answers `result`.
  void AnswerOpen(int result) { m_openResult = result; }

  const std::vector<std::string>& Calls() const { return m_calls; }
  void Clear() { m_calls.clear(); }

  static const BoardCalls& Table();

  int Record(const std::string& call);

 private:
  std::vector<std::string> m_calls;
  std::map<std::string, int> m_answers;
  int m_openResult = 0;
};

// The calls that applying a new module's default record makes on a board that accepts
// everything.
std::vector<std::string> DefaultApplyCalls();

}  // namespace bellmor::plugin::testing
