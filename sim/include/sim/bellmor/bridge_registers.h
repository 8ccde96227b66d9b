// The bridge chip's 256 registers as window 2 of the card answers them. Every register latches
// what is written, in the resource's own memory (so a raw pointer sees the latched values),
// except: 0x00-0x03 read the fixed identity value and ignore writes; byte 0x78 is the control
// byte (control_byte.h). The interrupt status register 0xD4 gains bits when the card raises its
// interrupt; 0xC4 (interrupt control) is a plain latch.
#pragma once

#include <cstdint>

#include "bellmor_board_facts.h"
#include "sim/bellmor/control_byte.h"
#include "sim/card.h"

namespace sim::bellmor {

class BridgeRegisters : public Region {
 public:
  static constexpr uint32_t kSize = 256;
  // The card's device id over its vendor id.
  static constexpr uint32_t kIdentity = (BELLMOR_DEVICE_ID << 16) | BELLMOR_VENDOR_ID;
  static constexpr uint32_t kControlByte = 0x78;
  static constexpr uint32_t kInterruptControl = 0xC4;
  static constexpr uint32_t kInterruptStatus = 0xD4;

  // `memory` is the window's backing buffer of kSize bytes.
  BridgeRegisters(uint8_t* memory, ControlByte& control);

  uint32_t read(uint32_t offset, unsigned width) override;
  void write(uint32_t offset, unsigned width, uint32_t value) override;

  uint32_t register32(uint32_t offset) const;
  void setInterruptStatus(uint32_t bits);
  // Copies the control byte's current value into the backing memory for raw readers.
  void refreshControlByte();

 private:
  uint32_t gather(uint32_t offset, unsigned width) const;
  uint8_t readByte(uint32_t offset) const;
  void writeByte(uint32_t offset, uint8_t value);

  uint8_t* memory_;
  ControlByte& control_;
};

}  // namespace sim::bellmor
