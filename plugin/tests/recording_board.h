// A board-call table for tests that writes down every call as text ("GainLevel(3, 1)") and
// answers 0, except where a test named a call's answer. Installed while alive, by default into
// this program's copy of the plug-in's core, else by the installer given (a loaded plug-in's).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board_calls.h"

namespace bellmor::plugin::testing {

class RecordingBoard {
 public:
  using Installer = std::function<void(const BoardCalls*)>;
  explicit RecordingBoard(Installer install = UseBoardCalls);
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
  Installer m_install;
  std::vector<std::string> m_calls;
  std::map<std::string, int> m_answers;
  int m_openResult = 0;
};

// The calls that applying a new module's default record makes on a board that accepts
// everything.
std::vector<std::string> DefaultApplyCalls();

}  // namespace bellmor::plugin::testing
