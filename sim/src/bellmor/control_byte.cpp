#include "sim/bellmor/control_byte.h"

#include "platform/perfcounter.h"

namespace sim::bellmor {

uint8_t ControlByte::read() const {
  uint8_t value = stored_;
  if (locked_) value |= kLock;
  if (lines_.dataLevel()) value |= kDataIn;
  return value;
}

void ControlByte::write(uint8_t value) {
  if (value == kUnlockKey) {
    locked_ = false;
  } else if ((value & kLock) != 0) {
    locked_ = true;
  } else if (!locked_) {
    store(value);
  }
}

void ControlByte::store(uint8_t value) {
  const bool wasAsserted = resetAsserted();
  stored_ = value & kStoredBits;
  lines_.drive((stored_ & kClock) != 0, (stored_ & kDataOut) != 0);
  const bool asserted = resetAsserted();
  if (asserted == wasAsserted) return;
  int64_t counter = 0;
  platform_query_performance_counter(&counter);
  if (resetEdges_.size() == kResetLogLimit) resetEdges_.erase(resetEdges_.begin());
  resetEdges_.push_back({asserted, counter});
  if (resetChanged_) resetChanged_(asserted);
}

}  // namespace sim::bellmor
