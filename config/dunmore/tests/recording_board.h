// Board call tables for the tests that record every call ("GainLevel(3,1)") and answer with the
// results a test sets: a call whose text is `failAt` answers `failure`. The calibration table
// serves a sixteen-byte EEPROM of its own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "board_access.h"

namespace bellmor::dunmore::testing {

struct BoardRecorder {
  std::vector<std::string> calls;
  std::string failAt;
  int failure = 0;
  std::array<int, 16> eeprom{};  // what EEPROMRead gives per address
  std::vector<int> written;      // addresses written, in order

  void Reset() { *this = BoardRecorder(); }
  // The calls of one name, in order.
  std::vector<std::string> CallsOf(const std::string& name) const;
};

BoardRecorder& Recorder();

// Both tables record into Recorder(); the meter reads nothing.
BoardAccess RecordingAccess();

}  // namespace bellmor::dunmore::testing
