// The bridge's control byte (register 0x78), which carries the I2C lines, a lock and the reset
// output of the card's local bus. Model:
//   bit 0  unlock flag (stored)            bit 4, 5  plain latches (stored)
//   bit 1  the data line as read back      bit 6     lock (read: 1 while locked)
//   bit 2  data driven, 1 high (stored)    bit 7     local-bus reset output, 0 holds the
//   bit 3  clock line, 1 high (stored)               local bus in reset (stored)
// Writing the key 0xA5 unlocks and changes nothing else. A write with bit 6 set locks and
// changes nothing else. Any other write while unlocked stores bits 0, 2, 3, 4, 5 and 7; while
// locked it is ignored. A read gives the stored bits, bit 6 = locked and bit 1 = the data line's
// real level (open drain: low when the master or a device pulls it low).
// At power-up the byte is locked with both lines released and the reset released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/i2c/i2c_line_decoder.h"

namespace sim::bellmor {

struct ResetEdge {
  bool asserted;    // true: the reset output went to 0 (local bus held in reset)
  int64_t counter;  // performance counter at the change
};

// One write that reached the control byte, on either route, whatever it changed.
struct ControlWrite {
  int64_t counter;  // performance counter as the write arrived
  uint8_t value;    // the value written
};

class ControlByte {
 public:
  static constexpr uint8_t kUnlockKey = 0xA5;
  static constexpr uint8_t kUnlockFlag = 0x01;
  static constexpr uint8_t kDataIn = 0x02;
  static constexpr uint8_t kDataOut = 0x04;
  static constexpr uint8_t kClock = 0x08;
  static constexpr uint8_t kLock = 0x40;
  static constexpr uint8_t kResetRelease = 0x80;
  static constexpr uint8_t kStoredBits = 0xBD;
  static constexpr size_t kResetLogLimit = 256;
  // Enough for the longest I2C sequence the libraries run (an EEPROM poll through a write cycle),
  // and a bound for a long-running program on the default machine.
  static constexpr size_t kWriteLogLimit = 65536;

  explicit ControlByte(i2c::I2cLineDecoder& lines) : lines_(lines) {}

  uint8_t read() const;
  void write(uint8_t value);

  bool locked() const { return locked_; }
  bool resetAsserted() const { return (stored_ & kResetRelease) == 0; }
  // Each change of the reset output, oldest first (the most recent kResetLogLimit).
  const std::vector<ResetEdge>& resetEdges() const { return resetEdges_; }
  // Every write, oldest first (the most recent kWriteLogLimit): what timing checks read to see
  // how far apart the line changes came.
  std::vector<ControlWrite> writes() const;
  void clearWrites();
  // Called on each change of the reset output with the new state (true: asserted).
  void onReset(std::function<void(bool asserted)> callback) { resetChanged_ = std::move(callback); }

 private:
  void store(uint8_t value);
  void logWrite(uint8_t value);

  i2c::I2cLineDecoder& lines_;
  uint8_t stored_ = kDataOut | kClock | kResetRelease;
  bool locked_ = true;
  std::vector<ResetEdge> resetEdges_;
  std::vector<ControlWrite> writes_;  // a ring once full: writesStart_ is the oldest
  size_t writesStart_ = 0;
  std::function<void(bool)> resetChanged_;
};

}  // namespace sim::bellmor
