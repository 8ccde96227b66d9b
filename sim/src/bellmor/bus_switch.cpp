/*
 * Passes an address search on to each branch whose control bit is set; 0x03 searches branches 0
 * and 1 together.
 */
#include "sim/bellmor/bus_switch.h"

namespace sim::bellmor {

void BusSwitch::collectDownstream(uint8_t address, std::vector<i2c::I2cDevice*>& found) {
  if (absent()) return;
  for (unsigned n = 0; n < kBranches; ++n) {
    if ((control_ >> n) & 1) branches_[n].collect(address, found);
  }
}

bool BusSwitch::onWrite(uint8_t byte) {
  received_.push(byte);
  // Each byte replaces the whole control value, so the last one written counts.
  control_ = byte;
  return true;
}

}  // namespace sim::bellmor
