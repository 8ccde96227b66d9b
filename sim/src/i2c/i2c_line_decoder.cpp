/*
 * Turns the clock and data levels a bus master drives into whole-byte calls on bus_. A data change
 * is handled before a clock change, and one that moves the line while the clock is high is a start
 * or a stop. Otherwise bits are sampled as the clock rises, and its fall advances phase_ and
 * decides whether the devices pull the line low.
 */
#include "sim/i2c/i2c_line_decoder.h"

namespace sim::i2c {

void I2cLineDecoder::drive(bool clock, bool data) {
  if (data != masterData_) {
    const bool before = dataLevel();
    masterData_ = data;
    dataChanged(before);
  }
  if (clock != clock_) {
    clock_ = clock;
    if (clock_) {
      clockRose();
    } else {
      clockFell();
    }
  }
}

void I2cLineDecoder::dataChanged(bool before) {
  const bool now = dataLevel();
  if (!clock_ || now == before) return;
  devicePull_ = false;
  if (!now) {
    // Start or repeated start: the next eight bits are an address byte.
    phase_ = Phase::ReceiveByte;
    receivingAddress_ = true;
    bits_ = 0;
    shift_ = 0;
  } else {
    phase_ = Phase::Idle;
    bus_.stop();
  }
}

void I2cLineDecoder::clockRose() {
  if (phase_ == Phase::ReceiveByte && bits_ < 8) {
    shift_ = static_cast<uint8_t>((shift_ << 1) | (dataLevel() ? 1 : 0));
    ++bits_;
  } else if (phase_ == Phase::MasterAck) {
    masterAck_ = !dataLevel();
    // shift_ still holds the byte just sent, because driveBit reads it without shifting it.
    bus_.readAcknowledged(shift_, masterAck_);
  }
}

void I2cLineDecoder::clockFell() {
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::ReceiveByte:
      // The fall right after a start finds bits_ at 0 and is passed over; the fall after the
      // eighth rise delivers the byte.
      if (bits_ < 8) return;
      if (receivingAddress_) {
        lastByteAcked_ = bus_.start(shift_);
        // The lowest address bit set to 1 asks for a read, which follows only an acknowledged
        // address.
        readAfterAck_ = lastByteAcked_ && (shift_ & 1) != 0;
      } else {
        lastByteAcked_ = bus_.write(shift_);
        readAfterAck_ = false;
      }
      devicePull_ = lastByteAcked_;
      phase_ = Phase::AckOut;
      return;
    case Phase::AckOut:
      devicePull_ = false;
      if (readAfterAck_) {
        beginSend();
      } else if (lastByteAcked_) {
        phase_ = Phase::ReceiveByte;
        receivingAddress_ = false;
        bits_ = 0;
        shift_ = 0;
      } else {
        // Not acknowledged: the devices ignore the bus until the next start or stop.
        phase_ = Phase::Idle;
      }
      return;
    case Phase::SendByte:
      // beginSend already drove bit 0, so seven falls drive bits 1 to 7 and the eighth releases
      // the line.
      if (++bits_ < 8) {
        driveBit();
      } else {
        devicePull_ = false;  // the master drives its acknowledge bit
        phase_ = Phase::MasterAck;
      }
      return;
    case Phase::MasterAck:
      if (masterAck_) {
        beginSend();
      } else {
        phase_ = Phase::Idle;
      }
      return;
  }
}

void I2cLineDecoder::beginSend() {
  shift_ = bus_.read();
  bits_ = 0;
  phase_ = Phase::SendByte;
  driveBit();
}

void I2cLineDecoder::driveBit() {
  // The highest bit goes first and a 0 pulls the line low: for 0x40, bits_ 0 pulls and bits_ 1
  // releases.
  devicePull_ = ((shift_ >> (7 - bits_)) & 1) == 0;
}

}  // namespace sim::i2c
