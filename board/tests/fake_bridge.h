// A recording stand-in for the bridge library, linked into the unit tests in place of
// libLattix.so: it logs every call with its arguments and answers as a test configures it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board_state.h"

namespace fake {

struct Call {
  std::string name;
  std::vector<int64_t> args;  // the session is left out
  bool operator==(const Call&) const = default;
};

struct Bridge {
  uint32_t cardCount = 1;
  int32_t openFailure = 0;  // non-zero: LATTIX_Open fails and reports this code
  uint32_t register1C = 0x00C0FFEE;
  std::array<int, 256> eeprom{};  // -1: reading that address fails
  bool eepromWriteFails = false;
  int refusedAck = -1;  // 0-based index of the I2C_PollAckStart/I2C_Write8 call to refuse
  int ackCalls = 0;
  std::vector<Call> calls;
};

Bridge& bridge();

// Fresh bridge and fresh board library state, for tests that share a process.
void reset();

std::vector<Call> callsNamed(const std::string& name);

// The control words written, as (offset, value) calls of LATTIX_WriteSpaceDWord.
std::vector<Call> wordWrites();

// The I2C calls, in order, as a compact trace ("start 70", "delay", "write 04", "stop", ...).
std::vector<std::string> i2cTrace();

}  // namespace fake
