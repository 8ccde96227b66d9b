// The control-byte writes that the bridge library's algorithms prescribe for a sequence of
// operations, each with the waits prescribed since the write before it, built step by step from
// the algorithms' own description (not from the library's code): a bus delay D is 2.5 us, setting
// the clock reads the byte, waits D and writes, setting data reads and writes.
#pragma once

#include <cstdint>
#include <deque>
#include <type_traits>
#include <utility>
#include <vector>

#include "sim/bellmor/bellmor_card.h"

namespace bench {

inline constexpr double kBusDelaySeconds = 2.5e-6;

// An event of the card's I2C bus, as its trace holds them.
using BusEvent = std::remove_cvref_t<
    decltype(std::declval<sim::bellmor::BellmorCard&>().i2c().bus().trace().front())>;

struct PrescribedWrite {
  uint8_t mask = 0;          // the bits of the written value that the algorithm fixes
  uint8_t value = 0;         // their values
  unsigned delays = 0;       // bus delays prescribed since the previous write
  double waitSeconds = 0.0;  // other waits since the previous write (the reset's hold time)
};

class LineSchedule {
 public:
  // How many attempts each polling start took, and so how many the algorithm prescribes, is read
  // from the bus events the card saw, oldest first.
  explicit LineSchedule(const std::deque<BusEvent>& busEvents);

  // The steps of the exported I2C functions and of the EEPROM and reset functions.
  void init();  // the first I2C_Init of the process: unlock, stop, lock
  void unlock();
  void lock();
  void pollAckStart();
  void write8();
  void stop();
  void delay();
  void eepromWrite();
  void eepromRead();
  void resetPulse(unsigned milliseconds);
  // The board library's write of one clock's pots (bus switch, AD5242 twice, AD5241).
  void clockPots();
  // The board library's open: sixteen EEPROM reads and the 30 ms reset.
  void openBoard();

  const std::vector<PrescribedWrite>& writes() const { return writes_; }
  unsigned delays() const;
  double prescribedSeconds() const;

 private:
  void write(uint8_t mask, uint8_t value);
  void writeLines(uint8_t extraMask, uint8_t extraValue);
  void setData(bool high);
  void setClock(bool high);
  void delays(unsigned count);
  void clockHighStart(unsigned delaysAfterData);
  // Clock 1, delays, clock 0, delays (each clock change with its own delay before the write).
  void clockPulse(unsigned delaysHigh, unsigned delaysLow);
  void readStart();
  void receive();
  void notAcknowledge();
  bool nextStartAcknowledged();

  std::deque<BusEvent> starts_;
  std::vector<PrescribedWrite> writes_;
  bool clock_ = true;
  bool data_ = true;
  bool dataKnown_ = true;  // false after a data bit whose value the schedule does not know
  unsigned pendingDelays_ = 0;
  double pendingWait_ = 0.0;
};

}  // namespace bench
