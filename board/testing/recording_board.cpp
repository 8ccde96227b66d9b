/*
 * Turns each board call into text, appends it to one shared recorder and returns the answer the
 * test set for it. The table's entries all go through record; the EEPROM and calibration entries
 * also use the recorder's bytes, but only when the answer is 0. The recorder lives as long as the
 * process, so calls and answers carry over between tests until reset.
 */
#include "recording_board.h"

#include <cstdio>

namespace bellmor::recording {
namespace {

// Writes the call down and gives its answer.
template <typename... Arguments>
int record(const char* function, Arguments... arguments) {
  BoardRecorder& recorder = boardRecorder();
  const std::string text = call(function, arguments...);
  recorder.calls.push_back(text);
  // An answer for the exact text wins over one for the function: with GainLevel answering -5 and
  // "GainLevel(3, 1)" answering 0, only that call gives 0.
  if (const auto answer = recorder.answers.find(text); answer != recorder.answers.end())
    return answer->second;
  const auto every = recorder.functionAnswers.find(function);
  return every == recorder.functionAnswers.end() ? 0 : every->second;
}

int eepromRead(unsigned char address, unsigned char* value) {
  const int result = record("EEPROMRead", int{address});
  if (result == 0) *value = boardRecorder().eeprom[address % 16];
  return result;
}

// The byte index wraps at sixteen but the recorded address does not: address 200 stores into byte
// 8 and is listed as 200.
int eepromWrite(unsigned char address, unsigned char value) {
  const int result = record("EEPROMWrite", int{address}, int{value});
  if (result == 0) {
    boardRecorder().eeprom[address % 16] = value;
    boardRecorder().written.push_back(address);
  }
  return result;
}

int calibrationTable(int32_t* table) {
  const int result = record("CalibrationTable");
  if (result == 0)
    for (int a = 0; a < BELLMOR_CALIBRATION_BYTE_COUNT; ++a)
      table[a] = bellmor_calibration_value(a, boardRecorder().eeprom[a]);
  return result;
}

}  // namespace

std::vector<std::string> BoardRecorder::callsOf(const std::string& function) const {
  std::vector<std::string> matching;
  // Comparing up to the parenthesis keeps "OpenBoard" from matching "OpenBoard_I2C(0)".
  for (const std::string& c : calls)
    if (c.compare(0, function.size() + 1, function + "(") == 0) matching.push_back(c);
  return matching;
}

BoardRecorder& boardRecorder() {
  static BoardRecorder recorder;
  return recorder;
}

const BoardCalls& recordingBoardCalls() {
  // The entries are positional, so their order must follow that of BoardCalls.
  static const BoardCalls calls = {
      [](int b) { return record("OpenBoard", b); },
      [](int b) { return record("OpenBoard_I2C", b); },
      [](int b) { return record("CloseBoard", b); },
      [](int ch, int v) { return record("BypassChannel", ch, v); },
      [](int ch, int v) { return record("AC_Couple", ch, v); },
      [](int ch, int v) { return record("GainLevel", ch, v); },
      [](int ch, int v) { return record("FilterType", ch, v); },
      [](int ch, int v) { return record("ClockSource", ch, v); },
      [](int k, float f) { return record("ClockFrequency", k, f); },
      [](int s, int d) { return record("PacerClock", s, d); },
      [](int on) { return record("BandPassMode", on); },
      [](int k, int r1, int r2, int r3) { return record("CalibrateClockRx", k, r1, r2, r3); },
      eepromRead,
      eepromWrite,
      calibrationTable,
  };
  return calls;
}

std::string callText(const char* function, std::initializer_list<std::string> arguments) {
  std::string text = std::string(function) + "(";
  // Text still ending in the parenthesis means this is the first argument, which takes no comma.
  for (const std::string& a : arguments) text += (text.back() == '(' ? "" : ", ") + a;
  return text + ")";
}

std::string argumentText(int value) {
  return std::to_string(value);
}

// Frequencies that round to the same decimal give the same text and so share an answer.
std::string argumentText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

}  // namespace bellmor::recording
