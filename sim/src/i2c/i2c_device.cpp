/*
 * Screens bus events before they reach a device's own handlers: an absent device acknowledges
 * nothing, reads as 0xFF and ignores stops, and a one-shot count makes a present device refuse one
 * chosen byte.
 */
#include "sim/i2c/i2c_device.h"

namespace sim::i2c {

void I2cDevice::refuseByte(uint32_t n) {
  refuseAt_ = n;
  bytesSeen_ = 0;
}

bool I2cDevice::refusesThisByte() {
  if (refuseAt_ == 0) return false;
  // Address bytes count too: after refuseByte(2) the start passes and the first written byte is
  // refused.
  if (++bytesSeen_ != refuseAt_) return false;
  refuseAt_ = 0;
  return true;
}

bool I2cDevice::handleStart(bool read) {
  if (absent_ || refusesThisByte()) return false;
  return onStart(read);
}

bool I2cDevice::handleWrite(uint8_t byte) {
  if (absent_ || refusesThisByte()) return false;
  return onWrite(byte);
}

uint8_t I2cDevice::handleRead() {
  return absent_ ? 0xFF : onRead();
}

void I2cDevice::handleStop() {
  if (!absent_) onStop();
}

void I2cDevice::collectDownstream(uint8_t, std::vector<I2cDevice*>&) {}

}  // namespace sim::i2c
