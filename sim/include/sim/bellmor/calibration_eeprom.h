// The board's 256-byte serial EEPROM (I2C address 0x57). A write transaction sets the one-byte
// address pointer and may carry data bytes; the data is stored by the stop that ends the
// transaction (a start in its place abandons it), which also begins the internal write cycle:
// for about 5 ms the EEPROM acknowledges no address byte. Reads return the byte at the pointer
// and advance it (wrapping at 256): a random read is a write of the address, a repeated start and
// a read; further acknowledged reads are sequential. Data bytes of one write go to consecutive
// addresses within the aligned 8-byte page of the first, wrapping inside it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "sim/i2c/i2c_device.h"

namespace sim::bellmor {

class CalibrationEeprom : public i2c::I2cDevice {
 public:
  static constexpr uint8_t kAddress = 0x57;
  static constexpr size_t kSize = 256;
  static constexpr size_t kPageSize = 8;
  static constexpr std::chrono::nanoseconds kWriteCycle = std::chrono::milliseconds(5);
  using Clock = std::function<std::chrono::nanoseconds()>;

  // `clock` gives the time the write cycle runs on; by default the monotonic clock.
  explicit CalibrationEeprom(Clock clock = {});

  const std::array<uint8_t, kSize>& contents() const { return contents_; }
  void setContents(const std::array<uint8_t, kSize>& contents) { contents_ = contents; }
  bool writeCycleActive() const;
  // Called after each completed write (the data is in contents()).
  void onCommitted(std::function<void()> callback) { committed_ = std::move(callback); }

 protected:
  bool onStart(bool read) override;
  bool onWrite(uint8_t byte) override;
  uint8_t onRead() override;
  void onStop() override;

 private:
  Clock clock_;
  std::array<uint8_t, kSize> contents_;
  uint8_t pointer_ = 0;
  bool expectAddress_ = false;
  // The page latch of the write in progress, as the chip has it: a long write overwrites it
  // instead of growing. Bit n of latched_ marks byte n of the page as written.
  std::array<uint8_t, kPageSize> latch_{};
  uint8_t latched_ = 0;
  uint8_t latchPage_ = 0;
  std::chrono::nanoseconds busyUntil_{0};
  std::function<void()> committed_;
};

}  // namespace sim::bellmor
