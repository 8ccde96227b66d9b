#include "sim/bellmor/calibration_eeprom.h"

#include <utility>

namespace sim::bellmor {
namespace {

std::chrono::nanoseconds monotonicNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

CalibrationEeprom::CalibrationEeprom(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(monotonicNow)) {
  contents_.fill(0xFF);
}

bool CalibrationEeprom::writeCycleActive() const {
  return clock_() < busyUntil_;
}

bool CalibrationEeprom::onStart(bool read) {
  if (writeCycleActive()) return false;
  pending_.clear();  // a start in place of the stop abandons a write
  expectAddress_ = !read;
  return true;
}

bool CalibrationEeprom::onWrite(uint8_t byte) {
  if (expectAddress_) {
    pointer_ = byte;
    expectAddress_ = false;
    return true;
  }
  pending_.push_back({pointer_, byte});
  // The pointer counts on inside the 8-byte page: a longer write wraps to the page's start.
  const auto pageBase = static_cast<uint8_t>(pointer_ & ~(kPageSize - 1));
  pointer_ = static_cast<uint8_t>(pageBase | ((pointer_ + 1) & (kPageSize - 1)));
  return true;
}

uint8_t CalibrationEeprom::onRead() {
  return contents_[pointer_++];
}

void CalibrationEeprom::onStop() {
  if (pending_.empty()) return;
  for (const PendingByte& pending : pending_) contents_[pending.address] = pending.value;
  pending_.clear();
  busyUntil_ = clock_() + kWriteCycle;
  if (committed_) committed_();
}

}  // namespace sim::bellmor
