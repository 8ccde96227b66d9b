// One simulated I2C bus: the devices attached at their 7-bit addresses and the transaction in
// progress. The line decoder reports bus events here; the bus routes them to the addressed
// devices (also those behind a bus switch) and keeps a trace of recent events for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/i2c/i2c_device.h"

namespace sim::i2c {

struct I2cEvent {
  enum class Kind { Start, RepeatedStart, Write, Read, Stop };
  Kind kind;
  uint8_t byte = 0;  // Start/RepeatedStart: the address byte; Write/Read: the data byte
  bool ack = false;  // Start/Write: the device acknowledged; Read: the master acknowledged
  bool operator==(const I2cEvent&) const = default;
};

class I2cBus {
 public:
  static constexpr size_t kTraceLimit = 4096;

  void attach(uint8_t address, I2cDevice& device);
  // Devices at a 7-bit address, on this bus and behind its switches.
  void collect(uint8_t address, std::vector<I2cDevice*>& found) const;

  // Bus events, as the line decoder sees them.
  bool start(uint8_t addressByte);  // true when some device acknowledged
  bool write(uint8_t byte);         // true when some addressed device acknowledged
  uint8_t read();                   // wired-AND of the addressed devices; 0xFF with none
  void readAcknowledged(uint8_t byte, bool masterAck);
  void stop();

  const std::deque<I2cEvent>& trace() const { return trace_; }
  void clearTrace() { trace_.clear(); }

 private:
  struct Attachment {
    uint8_t address;
    I2cDevice* device;
  };
  void record(const I2cEvent& event);

  std::vector<Attachment> attachments_;
  std::vector<I2cDevice*> selected_;
  bool inTransaction_ = false;
  std::deque<I2cEvent> trace_;
};

}  // namespace sim::i2c
