// A device on the simulated I2C bus. Like a real target it sees bus events and bytes only: a start
// addressed to it (for writing or reading), each byte written to it, each byte read from it, and
// the stop. Line changes never reach it; the line decoder turns them into these events.
#pragma once

#include <cstdint>
#include <vector>

namespace sim::i2c {

class I2cDevice {
 public:
  virtual ~I2cDevice() = default;

  // Called by the bus; they apply the fault switches, then the device's own behaviour.
  bool handleStart(bool read);  // true: the address byte is acknowledged
  bool handleWrite(uint8_t byte);
  uint8_t handleRead();
  void handleStop();

  // Fault switches for tests. An absent device acknowledges nothing and routes nothing.
  // refuseByte(n): the n-th byte sent to the device from now on (1-based, address bytes
  // included) is not acknowledged and is dropped; 0 cancels.
  void setAbsent(bool absent) { absent_ = absent; }
  bool absent() const { return absent_; }
  void refuseByte(uint32_t n);

  // Adds the devices at `address` that this one makes reachable (a bus switch's connected
  // branches); none by default.
  virtual void collectDownstream(uint8_t address, std::vector<I2cDevice*>& found);

 protected:
  virtual bool onStart(bool read) = 0;
  virtual bool onWrite(uint8_t byte) = 0;
  virtual uint8_t onRead() = 0;
  virtual void onStop() {}

 private:
  bool refusesThisByte();
  bool absent_ = false;
  uint32_t refuseAt_ = 0;
  uint32_t bytesSeen_ = 0;
};

}  // namespace sim::i2c
