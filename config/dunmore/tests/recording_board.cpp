/*
 * Stands in for the board with two tables of functions that share one recorder. Every entry turns
 * its call into text, appends it to the recorder's list and returns 0 or the failure a test has
 * set. The calibration table also reads and writes the recorder's EEPROM bytes.
 */
#include "recording_board.h"

#include <cstdio>

namespace bellmor::dunmore::testing {
namespace {

std::string Arguments(std::initializer_list<long long> values) {
  std::string text;
  for (long long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

// The call is recorded even when it is refused. The failure text is not used up, so every repeat
// of the same call fails too.
int Record(const char* name, const std::string& arguments) {
  const std::string call = std::string(name) + "(" + arguments + ")";
  Recorder().calls.push_back(call);
  return call == Recorder().failAt ? Recorder().failure : 0;
}

// Frequencies are recorded to one decimal place: what the form derives, not float noise.
std::string Hertz(float frequency) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frequency));
  return text;
}

const config::BoardCalls kApplyCalls = {
    [](int b) { return Record("OpenBoard", Arguments({b})); },
    [](int b) { return Record("CloseBoard", Arguments({b})); },
    [](int ch, int v) { return Record("BypassChannel", Arguments({ch, v})); },
    [](int ch, int v) { return Record("AC_Couple", Arguments({ch, v})); },
    [](int ch, int v) { return Record("GainLevel", Arguments({ch, v})); },
    [](int ch, int v) { return Record("FilterType", Arguments({ch, v})); },
    [](int ch, int v) { return Record("ClockSource", Arguments({ch, v})); },
    [](int k, float f) { return Record("ClockFrequency", std::to_string(k) + "," + Hertz(f)); },
    [](int s, int d) { return Record("PacerClock", Arguments({s, d})); },
    [](int on) { return Record("BandPassMode", Arguments({on})); },
};

const CalibrationCalls kCalibrationCalls = {
    [](int b) { return Record("OpenBoard", Arguments({b})); },
    [](int b) { return Record("OpenBoard_I2C", Arguments({b})); },
    [](int b) { return Record("CloseBoard", Arguments({b})); },
    [](int k, int r1, int r2, int r3) {
      return Record("CalibrateClockRx", Arguments({k, r1, r2, r3}));
    },
    [](unsigned char a, unsigned char* value) {
      const int result = Record("EEPROMRead", Arguments({a}));
      // The byte is delivered only on success, so a refused read leaves the caller's value alone.
      // The address is used as an index unchecked and must be 0 to 15.
      if (result == 0) *value = static_cast<unsigned char>(Recorder().eeprom[a]);
      return result;
    },
    [](unsigned char a, unsigned char value) {
      const int result = Record("EEPROMWrite", Arguments({a, value}));
      // A refused write changes no byte and is missing from the list of written addresses, though
      // it is among the calls.
      if (result == 0) {
        Recorder().eeprom[a] = value;
        Recorder().written.push_back(a);
      }
      return result;
    },
};

}  // namespace

// The bracket is part of the comparison, so "OpenBoard" does not also match "OpenBoard_I2C(0)".
std::vector<std::string> BoardRecorder::CallsOf(const std::string& name) const {
  std::vector<std::string> matching;
  for (const std::string& call : calls)
    if (call.compare(0, name.size() + 1, name + "(") == 0) matching.push_back(call);
  return matching;
}

// One recorder lives as long as the process, so calls and failures carry over between tests until
// Reset.
BoardRecorder& Recorder() {
  static BoardRecorder recorder;
  return recorder;
}

BoardAccess RecordingAccess() {
  BoardAccess access;
  access.apply = &kApplyCalls;
  access.calibration = &kCalibrationCalls;
  return access;
}

}  // namespace bellmor::dunmore::testing
