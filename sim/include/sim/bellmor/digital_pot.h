// The I2C digital potentiometers of the filter clocks: the AD5242 (two wipers) and the AD5241
// (one wiper). A write transaction carries an instruction byte, then data bytes for the selected
// wiper: instruction bit 7 selects the wiper (AD5242 only), bit 4 sets logic output O1 and bit 3
// output O2. A read returns the selected wiper's code. Wipers start at mid-scale (128).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bellmor_board_facts.h"
#include "sim/i2c/byte_log.h"
#include "sim/i2c/i2c_device.h"

namespace sim::bellmor {

class DigitalPot : public i2c::I2cDevice {
 public:
  static constexpr uint8_t kWiperSelect = 0x80;
  static constexpr uint8_t kOutput1 = 0x10;
  static constexpr uint8_t kOutput2 = 0x08;

  explicit DigitalPot(unsigned wipers) : wipers_(wipers) {}

  unsigned wiperCount() const { return wipers_; }
  uint8_t wiper(unsigned n) const { return codes_.at(n); }
  bool output1() const { return output1_; }
  bool output2() const { return output2_; }
  // Restores saved state.
  void set(unsigned wiper, uint8_t code) { codes_.at(wiper) = code; }
  void setOutputs(bool o1, bool o2) {
    output1_ = o1;
    output2_ = o2;
  }
  // Every byte written to the device, in order (instructions and data).
  std::vector<uint8_t> received() const { return received_.bytes(); }

 protected:
  bool onStart(bool read) override;
  bool onWrite(uint8_t byte) override;
  uint8_t onRead() override { return codes_[selected_]; }

 private:
  unsigned wipers_;
  std::array<uint8_t, 2> codes_ = {128, 128};
  bool output1_ = false;
  bool output2_ = false;
  unsigned selected_ = 0;
  bool expectInstruction_ = true;
  i2c::ByteLog received_;
};

// Addresses on each branch of the bus switch.
constexpr uint8_t kAd5242Address = BELLMOR_I2C_AD5242_ADDRESS;
constexpr uint8_t kAd5241Address = BELLMOR_I2C_AD5241_ADDRESS;

}  // namespace sim::bellmor
