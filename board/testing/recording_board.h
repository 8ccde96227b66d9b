// The board-call table that tests put in place of the board library (bellmor_calls.h). Every call
// is written down as text in one format, "GainLevel(3, 1)", frequencies with one decimal
// ("ClockFrequency(0, 100000.0)"), and answers 0 unless the test named its answer. The EEPROM
// calls serve sixteen bytes of their own, and the calibration table is those bytes as a full open
// loads them.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "bellmor_calls.h"

namespace bellmor::recording {

struct BoardRecorder {
  std::vector<std::string> calls;
  std::map<std::string, int> answers;          // by a call's text: "GainLevel(3, 1)"
  std::map<std::string, int> functionAnswers;  // to every call of a function: "OpenBoard"
  std::array<unsigned char, 16> eeprom{};      // what EEPROMRead gives; EEPROMWrite stores
  std::vector<int> written;                    // addresses written, in order

  // The call whose text is `call` answers `result`, every time it is made.
  void answer(const std::string& call, int result) { answers[call] = result; }
  // Every call of `function` answers `result`, unless its text has an answer of its own.
  void answerEvery(const std::string& function, int result) { functionAnswers[function] = result; }
  // The calls of one function, in order.
  std::vector<std::string> callsOf(const std::string& function) const;
  void reset() { *this = BoardRecorder(); }
};

// The one recorder that the table writes into.
BoardRecorder& boardRecorder();

const BoardCalls& recordingBoardCalls();

// A call's text as the table writes it.
std::string callText(const char* function, std::initializer_list<std::string> arguments);
std::string argumentText(int value);
std::string argumentText(float value);  // one decimal
template <typename... Arguments>
std::string call(const char* function, Arguments... arguments) {
  return callText(function, {argumentText(arguments)...});
}

}  // namespace bellmor::recording
