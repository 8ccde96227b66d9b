// Bit-banged I2C protocol on the line operations: starts, bytes, acknowledges and stop, each line
// change followed by the bus delays the devices need. Comments in brackets give the lines after
// the step before them.
#include "i2c_protocol.h"

#include "waits.h"

namespace lattix {
namespace {

constexpr int kStartAttempts = 49;
constexpr uint8_t kUnlockFlag = 0x01;
constexpr uint8_t kLockBit = 0x40;

bool i2cInitialised = false;

void delays(const ControlByte& control, int count) {
  for (int i = 0; i < count; ++i) busDelay(control.session);
}

uint8_t addressByte(uint8_t address, int read) {
  return static_cast<uint8_t>((address << 1) | read);
}

}  // namespace

void unlock(const ControlByte& control) {
  writeControlByte(control, kUnlockValue);
  writeControlByte(control, readControlByte(control) | kUnlockFlag);
}

void lock(const ControlByte& control) {
  const uint8_t value = readControlByte(control);
  writeControlByte(control, value & static_cast<uint8_t>(~kUnlockFlag));
  writeControlByte(control, value | kLockBit);  // formed from the value read, as the first
}

void initOnce(const ControlByte& control) {
  if (i2cInitialised) return;
  unlock(control);
  stop(control);
  lock(control);
  i2cInitialised = true;
}

// No stop between attempts: each retry is a repeated start, so the polling also waits out an
// EEPROM's write cycle.
int pollAckStart(const ControlByte& control, uint8_t address, int read) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    setClock(control, true);
    delays(control, 2);  // [clock high, data released]
    setData(control, false);
    delays(control, 2);  // [start: data fell while the clock was high]
    setClock(control, false);
    busDelay(control.session);  // [clock low, data low]
    if (writeByte(control, addressByte(address, read)) == 0) return 0;
  }
  return 2;
}

int writeByte(const ControlByte& control, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    setData(control, ((byte >> bit) & 1) != 0);
    busDelay(control.session);  // [clock low, data = the bit]
    setClock(control, true);
    delays(control, 2);  // [clock high: the device samples the bit]
    setClock(control, false);
    busDelay(control.session);  // [clock low]
  }
  setData(control, true);
  busDelay(control.session);  // [clock low, data released for the acknowledge]
  setClock(control, true);
  busDelay(control.session);  // [clock high, the device's acknowledge on data]
  const int notAcknowledged = sampleData(control) ? 1 : 0;
  busDelay(control.session);
  setClock(control, false);
  delays(control, 2);  // [clock low, data released]
  return notAcknowledged;
}

void stop(const ControlByte& control) {
  setData(control, false);
  busDelay(control.session);  // [clock low, data low]
  setClock(control, true);
  delays(control, 2);  // [clock high, data low]
  setData(control, true);
  busDelay(control.session);  // [stop: data rose while the clock was high; bus idle]
}

int startForReading(const ControlByte& control, uint8_t address) {
  setClock(control, true);
  delays(control, 2);  // [clock high, data released]
  setData(control, false);
  busDelay(control.session);  // [repeated start]
  setClock(control, false);
  busDelay(control.session);  // [clock low, data low]
  return writeByte(control, addressByte(address, 1));
}

uint8_t receiveByte(const ControlByte& control) {
  setData(control, true);
  busDelay(control.session);  // [clock low, data released to the device]
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    setClock(control, true);
    busDelay(control.session);  // [clock high, the device's bit on data]
    value = static_cast<uint8_t>((value << 1) | (sampleData(control) ? 1 : 0));
    busDelay(control.session);
    setClock(control, false);
    delays(control, 2);  // [clock low: the device may change data]
  }
  return value;
}

void sendNotAcknowledge(const ControlByte& control) {
  setData(control, true);
  busDelay(control.session);  // [clock low, data high: no acknowledge]
  setClock(control, true);
  delays(control, 2);  // [clock high]
  setClock(control, false);
  busDelay(control.session);  // [clock low, data high]
}

}  // namespace lattix

// The exported functions work on the control byte of the configuration route.
extern "C" {

void I2C_Delay(LATTIX_Session* session) {
  lattix::busDelay(session);
}

void I2C_UnLock(LATTIX_Session* session) {
  lattix::unlock(lattix::configuredControlByte(session));
}

void I2C_Lock(LATTIX_Session* session) {
  lattix::lock(lattix::configuredControlByte(session));
}

void I2C_Init(LATTIX_Session* session) {
  lattix::initOnce(lattix::configuredControlByte(session));
}

int I2C_Write8(LATTIX_Session* session, uint8_t byte) {
  return lattix::writeByte(lattix::configuredControlByte(session), byte);
}

int I2C_PollAckStart(LATTIX_Session* session, uint8_t address, int read) {
  return lattix::pollAckStart(lattix::configuredControlByte(session), address, read);
}

void I2C_Stop(LATTIX_Session* session) {
  lattix::stop(lattix::configuredControlByte(session));
}

}  // extern "C"
