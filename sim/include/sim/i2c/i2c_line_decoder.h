// Turns the levels of the two I2C lines into bus events, the way a device's bus interface does:
// a falling data line while the clock is high is a start (a repeated start inside a transaction),
// a rising one a stop; data bits are sampled on the rising clock edge, most significant first.
// The receiving side drives the data line (open drain, low only) at the clock phases a real
// device does: the acknowledge bit after each byte it accepts, and the data bits of each byte the
// master reads, changed only while the clock is low.
#pragma once

#include <cstdint>

#include "sim/i2c/i2c_bus.h"

namespace sim::i2c {

class I2cLineDecoder {
 public:
  explicit I2cLineDecoder(I2cBus& bus) : bus_(bus) {}

  // The master's clock and data drive (true: released high). A change of both at once is taken
  // as the data line settling before the clock edge.
  void drive(bool clock, bool data);
  // The data line as every party sees it: low when the master drives it low, a device pulls it
  // low, or the "data line held low" fault is on.
  bool dataLevel() const { return masterData_ && !devicePull_ && !heldLow_; }

  // Fault switch: something on the board holds the data line low. Toggling it creates no bus
  // condition; it only changes what the master reads and samples.
  void setDataHeldLow(bool held) { heldLow_ = held; }
  bool dataHeldLow() const { return heldLow_; }

 private:
  enum class Phase { Idle, ReceiveByte, AckOut, SendByte, MasterAck };
  void dataChanged(bool before);
  void clockRose();
  void clockFell();
  void beginSend();
  void driveBit();

  I2cBus& bus_;
  bool clock_ = true;
  bool masterData_ = true;
  bool devicePull_ = false;
  bool heldLow_ = false;

  Phase phase_ = Phase::Idle;
  bool receivingAddress_ = false;
  bool readAfterAck_ = false;
  bool lastByteAcked_ = false;
  bool masterAck_ = false;
  unsigned bits_ = 0;
  uint8_t shift_ = 0;
};

}  // namespace sim::i2c
