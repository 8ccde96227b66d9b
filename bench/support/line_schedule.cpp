/*
 * Replays bus operations on a model of the two lines and records, for each control-byte write, the
 * bits that are fixed and the wait due before it. Delays gather in a pending count until the next
 * write takes them. Operations must be called in the order in which the card saw them, because
 * each start takes the oldest remaining start event to learn whether it was acknowledged.
 */
#include "line_schedule.h"

namespace bench {
namespace {

constexpr uint8_t kClockBit = 0x08;
constexpr uint8_t kDataBit = 0x04;
constexpr uint8_t kLines = kClockBit | kDataBit;
constexpr uint8_t kUnlockFlag = 0x01;
constexpr uint8_t kLockBit = 0x40;
constexpr uint8_t kResetBit = 0x80;
constexpr unsigned kStartAttempts = 49;
constexpr unsigned kEepromBytes = 16;
constexpr unsigned kOpenResetMilliseconds = 30;

}  // namespace

LineSchedule::LineSchedule(const std::deque<BusEvent>& busEvents) {
  for (const BusEvent& event : busEvents) {
    if (event.kind == BusEvent::Kind::Start || event.kind == BusEvent::Kind::RepeatedStart) {
      starts_.push_back(event);
    }
  }
}

unsigned LineSchedule::delays() const {
  // Delays after the last write count here although no gap between writes can show them; a
  // schedule that ends with lock or resetPulse has none left.
  unsigned total = pendingDelays_;
  for (const PrescribedWrite& w : writes_) total += w.delays;
  return total;
}

double LineSchedule::prescribedSeconds() const {
  double total = pendingDelays_ * kBusDelaySeconds + pendingWait_;
  for (const PrescribedWrite& w : writes_) total += w.delays * kBusDelaySeconds + w.waitSeconds;
  return total;
}

void LineSchedule::write(uint8_t mask, uint8_t value) {
  writes_.push_back({mask, value, pendingDelays_, pendingWait_});
  pendingDelays_ = 0;
  pendingWait_ = 0.0;
}

// A write formed from a read of the byte: the lines as they stand, plus any bits the step sets.
void LineSchedule::writeLines(uint8_t extraMask, uint8_t extraValue) {
  // After a byte's data bit only the clock is fixed, until setData makes the data line known
  // again. With both lines high and known, lock gives mask 0x4D with value 0x0C, then mask 0x4C
  // with value 0x4C.
  const uint8_t mask = dataKnown_ ? kLines : kClockBit;
  const uint8_t lines = (clock_ ? kClockBit : 0) | (data_ ? kDataBit : 0);
  write(mask | extraMask, (lines & mask) | extraValue);
}

void LineSchedule::setData(bool high) {
  data_ = high;
  dataKnown_ = true;
  writeLines(0, 0);
}

void LineSchedule::setClock(bool high) {
  delays(1);
  clock_ = high;
  writeLines(0, 0);
}

void LineSchedule::delays(unsigned count) {
  pendingDelays_ += count;
}

void LineSchedule::delay() {
  delays(1);
}

bool LineSchedule::nextStartAcknowledged() {
  if (starts_.empty()) return true;
  const bool ack = starts_.front().ack;
  starts_.pop_front();
  return ack;
}

void LineSchedule::init() {
  unlock();
  stop();
  lock();
}

void LineSchedule::unlock() {
  write(0xFF, 0xA5);
  writeLines(kUnlockFlag, kUnlockFlag);
}

void LineSchedule::lock() {
  writeLines(kUnlockFlag | kLockBit, 0);
  writeLines(kLockBit, kLockBit);
}

// Clock 1, D, D, data 0, then the given delays, clock 0, D: the start of an attempt (two delays)
// or of a read (one).
void LineSchedule::clockHighStart(unsigned delaysAfterData) {
  setClock(true);
  delays(2);
  setData(false);
  delays(delaysAfterData);
  setClock(false);
  delays(1);
}

void LineSchedule::pollAckStart() {
  // Each attempt repeats the start and the whole address byte and uses up one start event: two
  // refusals and then an acknowledge give three attempts.
  for (unsigned attempt = 0; attempt < kStartAttempts; ++attempt) {
    clockHighStart(2);
    write8();
    if (nextStartAcknowledged()) return;
  }
}

void LineSchedule::clockPulse(unsigned delaysHigh, unsigned delaysLow) {
  setClock(true);
  delays(delaysHigh);
  setClock(false);
  delays(delaysLow);
}

// One byte takes 27 writes and 55 delays: three writes and six delays for each bit, three and
// seven for the acknowledge.
void LineSchedule::write8() {
  for (int bit = 0; bit < 8; ++bit) {
    // The byte's bits are not known here: its data writes fix only the clock line.
    dataKnown_ = false;
    writeLines(0, 0);
    delays(1);
    clockPulse(2, 1);
  }
  setData(true);
  delays(1);
  clockPulse(2, 2);  // the acknowledge is sampled between the two delays with the clock high
}

void LineSchedule::stop() {
  setData(false);
  delays(1);
  setClock(true);
  delays(2);
  setData(true);
  delays(1);
}

void LineSchedule::readStart() {
  clockHighStart(1);
  write8();
  // The result is not needed, but the read's start event must be removed, or the next polling
  // start would take it for its own.
  nextStartAcknowledged();
}

void LineSchedule::receive() {
  setData(true);
  delays(1);
  for (int bit = 0; bit < 8; ++bit) clockPulse(2, 2);  // each bit sampled with the clock high
}

void LineSchedule::notAcknowledge() {
  setData(true);
  delays(1);
  clockPulse(2, 1);
}

void LineSchedule::eepromWrite() {
  unlock();
  pollAckStart();
  write8();
  write8();
  stop();
  lock();
}

void LineSchedule::eepromRead() {
  unlock();
  pollAckStart();
  write8();
  readStart();
  receive();
  notAcknowledge();
  stop();
  lock();
}

void LineSchedule::resetPulse(unsigned milliseconds) {
  write(0xFF, 0xA5);
  writeLines(kResetBit | kLockBit, 0);
  writeLines(kResetBit | kLockBit, kLockBit);
  // Charged to the next write, which may come no sooner than this hold time after the write that
  // left the reset bit low.
  pendingWait_ += milliseconds * 1e-3;
  write(0xFF, 0xA5);
  writeLines(kResetBit | kLockBit, kResetBit);
  writeLines(kResetBit | kLockBit, kResetBit | kLockBit);
}

void LineSchedule::clockPots() {
  unlock();
  pollAckStart();  // bus switch
  delay();
  write8();
  stop();
  // Together with the delay that stop leaves pending and the one setClock adds, the next start's
  // first write carries three delays.
  delay();
  for (int wiper = 0; wiper < 2; ++wiper) {  // AD5242, R1 then R2
    pollAckStart();
    delay();
    write8();
    delay();
    write8();
    stop();
    delay();
  }
  pollAckStart();  // AD5241
  delay();
  write8();
  delay();
  write8();
  stop();
  lock();
}

void LineSchedule::openBoard() {
  for (unsigned address = 0; address < kEepromBytes; ++address) eepromRead();
  resetPulse(kOpenResetMilliseconds);
}

}  // namespace bench
