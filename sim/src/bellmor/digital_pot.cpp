/*
 * The first byte after a write start is an instruction that selects the wiper and sets both
 * outputs; each later byte overwrites that wiper's code.
 */
#include "sim/bellmor/digital_pot.h"

namespace sim::bellmor {

bool DigitalPot::onStart(bool read) {
  if (!read) expectInstruction_ = true;
  return true;
}

bool DigitalPot::onWrite(uint8_t byte) {
  received_.push(byte);
  if (expectInstruction_) {
    selected_ = (wipers_ > 1 && (byte & kWiperSelect) != 0) ? 1 : 0;
    output1_ = (byte & kOutput1) != 0;
    output2_ = (byte & kOutput2) != 0;
    expectInstruction_ = false;
  } else {
    codes_[selected_] = byte;
  }
  return true;
}

}  // namespace sim::bellmor
