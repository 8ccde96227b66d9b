/*
 * Carries byte-level bus traffic to the attached devices and keeps a bounded trace. A start
 * chooses the devices that take part, reads and writes go to those alone, and a stop releases
 * them.
 */
#include "sim/i2c/i2c_bus.h"

namespace sim::i2c {

void I2cBus::attach(uint8_t address, I2cDevice& device) {
  attachments_.push_back({address, &device});
}

// Also asks each device for what lies behind it, so one address can yield several devices.
void I2cBus::collect(uint8_t address, std::vector<I2cDevice*>& found) const {
  for (const Attachment& attachment : attachments_) {
    if (attachment.address == address) found.push_back(attachment.device);
    attachment.device->collectDownstream(address, found);
  }
}

bool I2cBus::start(uint8_t addressByte) {
  const bool repeated = inTransaction_;
  const bool read = (addressByte & 1) != 0;
  std::vector<I2cDevice*> candidates;
  collect(addressByte >> 1, candidates);
  selected_.clear();
  // Every candidate sees the start, as every device on a wire sees the address byte.
  for (I2cDevice* device : candidates) {
    if (device->handleStart(read)) selected_.push_back(device);
  }
  inTransaction_ = true;
  const bool ack = !selected_.empty();
  record({repeated ? I2cEvent::Kind::RepeatedStart : I2cEvent::Kind::Start, addressByte, ack});
  return ack;
}

bool I2cBus::write(uint8_t byte) {
  bool ack = false;
  // The device is called before the `|| ack`, so an earlier acknowledge does not keep the byte
  // from the rest.
  for (I2cDevice* device : selected_) ack = device->handleWrite(byte) || ack;
  record({I2cEvent::Kind::Write, byte, ack});
  return ack;
}

uint8_t I2cBus::read() {
  // Any device can pull a bit low: 0xF0 and 0x3C together read as 0x30. With none selected the bus
  // reads 0xFF.
  uint8_t level = 0xFF;
  for (I2cDevice* device : selected_) level &= device->handleRead();
  return level;
}

// A read enters the trace here, once the master's acknowledge is known; read() records nothing.
void I2cBus::readAcknowledged(uint8_t byte, bool masterAck) {
  record({I2cEvent::Kind::Read, byte, masterAck});
}

void I2cBus::stop() {
  // A stop ends the transaction for every device that took part in it.
  for (I2cDevice* device : selected_) device->handleStop();
  selected_.clear();
  inTransaction_ = false;
  record({I2cEvent::Kind::Stop});
}

void I2cBus::record(const I2cEvent& event) {
  if (trace_.size() == kTraceLimit) trace_.pop_front();
  trace_.push_back(event);
}

}  // namespace sim::i2c
