/*
 * Serves the register window from a byte array, with two exceptions: the first four bytes read as
 * a fixed identity and ignore writes, and the control byte goes to ControlByte. Wider accesses are
 * split into bytes, least significant at the lowest offset, and each byte's offset wraps at kSize.
 */
#include "sim/bellmor/bridge_registers.h"

namespace sim::bellmor {

BridgeRegisters::BridgeRegisters(uint8_t* memory, ControlByte& control)
    : memory_(memory), control_(control) {
  for (uint32_t i = 0; i < 4; ++i) memory_[i] = static_cast<uint8_t>(kIdentity >> (8 * i));
  refreshControlByte();
}

// Single bytes (the control byte's accesses, thousands per I2C transfer) skip the byte loop.
uint32_t BridgeRegisters::read(uint32_t offset, unsigned width) {
  if (width == 1) return readByte(offset % kSize);
  return gather(offset, width);
}

void BridgeRegisters::write(uint32_t offset, unsigned width, uint32_t value) {
  if (width == 1) {
    writeByte(offset % kSize, static_cast<uint8_t>(value));
    return;
  }
  for (unsigned i = 0; i < width; ++i) {
    writeByte((offset + i) % kSize, static_cast<uint8_t>(value >> (8 * i)));
  }
}

uint32_t BridgeRegisters::register32(uint32_t offset) const {
  return gather(offset, 4);
}

uint32_t BridgeRegisters::gather(uint32_t offset, unsigned width) const {
  uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(readByte((offset + i) % kSize)) << (8 * i);
  }
  return value;
}

void BridgeRegisters::setInterruptStatus(uint32_t bits) {
  // Keeps the bits already set: 0x4 on top of a pending 0x1 gives 0x5.
  write(kInterruptStatus, 4, register32(kInterruptStatus) | bits);
}

void BridgeRegisters::refreshControlByte() {
  memory_[kControlByte] = control_.read();
}

uint8_t BridgeRegisters::readByte(uint32_t offset) const {
  if (offset < 4) return static_cast<uint8_t>(kIdentity >> (8 * offset));
  if (offset == kControlByte) return control_.read();
  return memory_[offset];
}

void BridgeRegisters::writeByte(uint32_t offset, uint8_t value) {
  if (offset < 4) return;
  if (offset == kControlByte) {
    control_.write(value);
    // Copies what the control byte now reads, which need not equal the value written.
    refreshControlByte();
    return;
  }
  memory_[offset] = value;
}

}  // namespace sim::bellmor
