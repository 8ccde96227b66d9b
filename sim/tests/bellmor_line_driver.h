// Test helper: an I2C master that works a control byte the way the bridge library does, one
// line change per read-modify-write of the byte, so tests can put whole transactions on the
// simulated bus and assert what the devices decoded.
#pragma once

#include <cstdint>
#include <functional>

namespace bellmor_test {

class LineDriver {
 public:
  LineDriver(std::function<uint8_t()> read, std::function<void(uint8_t)> write)
      : read_(std::move(read)), write_(std::move(write)) {}

  void unlock() {
    write_(0xA5);
    write_(read_() | 0x01);
  }
  void lock() {
    const uint8_t r = read_();
    write_(r & 0xFE);
    write_(r | 0x40);
  }
  void data(bool high) { write_(high ? (read_() | 0x04) : (read_() & ~0x04)); }
  void clock(bool high) { write_(high ? (read_() | 0x08) : (read_() & ~0x08)); }
  bool sample() { return (read_() & 0x02) != 0; }

  // Start (or repeated start) and the address byte; true when acknowledged.
  bool start(uint8_t address, bool read) {
    clock(true);
    data(false);
    clock(false);
    return write8(static_cast<uint8_t>((address << 1) | (read ? 1 : 0)));
  }
  bool write8(uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
      data(((byte >> bit) & 1) != 0);
      clock(true);
      clock(false);
    }
    data(true);
    clock(true);
    const bool ack = !sample();
    clock(false);
    return ack;
  }
  uint8_t read8(bool ack) {
    data(true);
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      clock(true);
      byte = static_cast<uint8_t>((byte << 1) | (sample() ? 1 : 0));
      clock(false);
    }
    data(!ack);
    clock(true);
    clock(false);
    data(true);
    return byte;
  }
  void stop() {
    data(false);
    clock(true);
    data(true);
  }

 private:
  std::function<uint8_t()> read_;
  std::function<void(uint8_t)> write_;
};

}  // namespace bellmor_test
