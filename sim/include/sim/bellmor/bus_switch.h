// The four-branch I2C bus switch: one control byte whose bit n connects branch n (n = 0..3) to
// the main bus. Several branches may be connected at once; their devices then all answer. A read
// returns the control byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bellmor_board_facts.h"
#include "sim/i2c/byte_log.h"
#include "sim/i2c/i2c_bus.h"
#include "sim/i2c/i2c_device.h"

namespace sim::bellmor {

class BusSwitch : public i2c::I2cDevice {
 public:
  static constexpr uint8_t kAddress = BELLMOR_I2C_BUS_SWITCH_ADDRESS;
  static constexpr unsigned kBranches = 4;

  i2c::I2cBus& branch(unsigned n) { return branches_.at(n); }
  uint8_t control() const { return control_; }
  void setControl(uint8_t control) { control_ = control; }
  // Every byte written to the switch, in order.
  std::vector<uint8_t> received() const { return received_.bytes(); }

  void collectDownstream(uint8_t address, std::vector<i2c::I2cDevice*>& found) override;

 protected:
  bool onStart(bool) override { return true; }
  bool onWrite(uint8_t byte) override;
  uint8_t onRead() override { return control_; }

 private:
  std::array<i2c::I2cBus, kBranches> branches_;
  uint8_t control_ = 0;
  i2c::ByteLog received_;
};

}  // namespace sim::bellmor
