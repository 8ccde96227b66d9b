/*
 * Keeps a control byte behind a software lock, drives the bus lines from its clock and data bits,
 * and logs writes and reset edges. Each write is logged first, even one the lock then discards;
 * only a plain value written while unlocked reaches the stored bits and the lines.
 */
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
  logWrite(value);
  // The key is compared before the lock bit, so it unlocks whatever bits it contains and is not
  // itself stored.
  if (value == kUnlockKey) {
    locked_ = false;
  } else if ((value & kLock) != 0) {
    locked_ = true;
  } else if (!locked_) {
    store(value);
  }
}

std::vector<ControlWrite> ControlByte::writes() const {
  // Once the log is full, writesStart_ marks the oldest entry; until then it is 0 and the second
  // insert adds nothing.
  const auto oldest = writes_.begin() + static_cast<std::ptrdiff_t>(writesStart_);
  std::vector<ControlWrite> ordered(oldest, writes_.end());
  ordered.insert(ordered.end(), writes_.begin(), oldest);
  return ordered;
}

void ControlByte::clearWrites() {
  writes_.clear();
  writesStart_ = 0;
}

void ControlByte::store(uint8_t value) {
  const bool wasAsserted = resetAsserted();
  stored_ = value & kStoredBits;
  lines_.drive((stored_ & kClock) != 0, (stored_ & kDataOut) != 0);
  const bool asserted = resetAsserted();
  if (asserted == wasAsserted) return;
  if (resetEdges_.size() == kResetLogLimit) resetEdges_.erase(resetEdges_.begin());
  resetEdges_.push_back({asserted, platform_performance_counter_now()});
  if (resetChanged_) resetChanged_(asserted);
}

// The stamp is read in place, without a call: this runs on every line change of the bus.
void ControlByte::logWrite(uint8_t value) {
  const ControlWrite write{platform_performance_counter_now(), value};
  if (writes_.size() < kWriteLogLimit) {
    writes_.push_back(write);
    return;
  }
  writes_[writesStart_] = write;
  writesStart_ = (writesStart_ + 1) % kWriteLogLimit;
}

}  // namespace sim::bellmor
