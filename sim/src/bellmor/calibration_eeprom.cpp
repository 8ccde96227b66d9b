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
  latched_ = 0;  // a start in place of the stop abandons a write
  expectAddress_ = !read;
  return true;
}

bool CalibrationEeprom::onWrite(uint8_t byte) {
  if (expectAddress_) {
    pointer_ = byte;
    expectAddress_ = false;
    return true;
  }
  // The pointer counts on inside the 8-byte page: a longer write wraps to the page's start.
  latchPage_ = static_cast<uint8_t>(pointer_ & ~(kPageSize - 1));
  const unsigned inPage = pointer_ & (kPageSize - 1);
  latch_[inPage] = byte;
  latched_ |= static_cast<uint8_t>(1u << inPage);
  pointer_ = static_cast<uint8_t>(latchPage_ | ((inPage + 1) & (kPageSize - 1)));
  return true;
}

uint8_t CalibrationEeprom::onRead() {
  return contents_[pointer_++];
}

void CalibrationEeprom::onStop() {
  if (latched_ == 0) return;
  for (unsigned n = 0; n < kPageSize; ++n) {
    if ((latched_ >> n) & 1) contents_[latchPage_ + n] = latch_[n];
  }
  latched_ = 0;
  busyUntil_ = clock_() + kWriteCycle;
  if (committed_) committed_();
}

}  // namespace sim::bellmor
