// The bytes a simulated device received, newest last, kept to a bounded length so that a
// long-running process does not grow without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sim::i2c {

class ByteLog {
 public:
  static constexpr size_t kLimit = 4096;
  void push(uint8_t byte) {
    if (bytes_.size() == kLimit) bytes_.pop_front();
    bytes_.push_back(byte);
  }
  std::vector<uint8_t> bytes() const { return {bytes_.begin(), bytes_.end()}; }

 private:
  std::deque<uint8_t> bytes_;
};

}  // namespace sim::i2c
