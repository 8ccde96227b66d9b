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

bool g_i2c_initialised = false;

void delays(const ControlByte& control, int count) {
  for (int i = 0; i < count; ++i) bus_delay(control.session);
}

uint8_t address_byte(uint8_t address, int read) {
  return static_cast<uint8_t>((address << 1) | read);
}

}  // namespace

void unlock(const ControlByte& control) {
  write_control_byte(control, kUnlockValue);
  write_control_byte(control, read_control_byte(control) | kUnlockFlag);
}

void lock(const ControlByte& control) {
  const uint8_t value = read_control_byte(control);
  write_control_byte(control, value & static_cast<uint8_t>(~kUnlockFlag));
  write_control_byte(control, value | kLockBit);  // formed from the value read, as the first
}

void init_once(const ControlByte& control) {
  if (g_i2c_initialised) return;
  unlock(control);
  stop(control);
  lock(control);
  g_i2c_initialised = true;
}

// No stop between attempts: each retry is a repeated start, so the polling also waits out an
// EEPROM's write cycle.
int poll_ack_start(const ControlByte& control, uint8_t address, int read) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    set_clock(control, true);
    delays(control, 2);  // [clock high, data released]
    set_data(control, false);
    delays(control, 2);  // [start: data fell while the clock was high]
    set_clock(control, false);
    bus_delay(control.session);  // [clock low, data low]
    if (write_byte(control, address_byte(address, read)) == 0) return 0;
  }
  return 2;
}

int write_byte(const ControlByte& control, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    set_data(control, ((byte >> bit) & 1) != 0);
    bus_delay(control.session);  // [clock low, data = the bit]
    set_clock(control, true);
    delays(control, 2);  // [clock high: the device samples the bit]
    set_clock(control, false);
    bus_delay(control.session);  // [clock low]
  }
  set_data(control, true);
  bus_delay(control.session);  // [clock low, data released for the acknowledge]
  set_clock(control, true);
  bus_delay(control.session);  // [clock high, the device's acknowledge on data]
  const int not_acknowledged = sample_data(control) ? 1 : 0;
  bus_delay(control.session);
  set_clock(control, false);
  delays(control, 2);  // [clock low, data released]
  return not_acknowledged;
}

void stop(const ControlByte& control) {
  set_data(control, false);
  bus_delay(control.session);  // [clock low, data low]
  set_clock(control, true);
  delays(control, 2);  // [clock high, data low]
  set_data(control, true);
  bus_delay(control.session);  // [stop: data rose while the clock was high; bus idle]
}

int start_for_reading(const ControlByte& control, uint8_t address) {
  set_clock(control, true);
  delays(control, 2);  // [clock high, data released]
  set_data(control, false);
  bus_delay(control.session);  // [repeated start]
  set_clock(control, false);
  bus_delay(control.session);  // [clock low, data low]
  return write_byte(control, address_byte(address, 1));
}

uint8_t receive_byte(const ControlByte& control) {
  set_data(control, true);
  bus_delay(control.session);  // [clock low, data released to the device]
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    set_clock(control, true);
    bus_delay(control.session);  // [clock high, the device's bit on data]
    value = static_cast<uint8_t>((value << 1) | (sample_data(control) ? 1 : 0));
    bus_delay(control.session);
    set_clock(control, false);
    delays(control, 2);  // [clock low: the device may change data]
  }
  return value;
}

void send_not_acknowledge(const ControlByte& control) {
  set_data(control, true);
  bus_delay(control.session);  // [clock low, data high: no acknowledge]
  set_clock(control, true);
  delays(control, 2);  // [clock high]
  set_clock(control, false);
  bus_delay(control.session);  // [clock low, data high]
}

}  // namespace lattix

// The exported functions work on the control byte of the configuration route.
extern "C" {

void I2C_Delay(LATTIX_Session* session) {
  lattix::bus_delay(session);
}

void I2C_UnLock(LATTIX_Session* session) {
  lattix::unlock(lattix::configured_control_byte(session));
}

void I2C_Lock(LATTIX_Session* session) {
  lattix::lock(lattix::configured_control_byte(session));
}

void I2C_Init(LATTIX_Session* session) {
  lattix::init_once(lattix::configured_control_byte(session));
}

int I2C_Write8(LATTIX_Session* session, uint8_t byte) {
  return lattix::write_byte(lattix::configured_control_byte(session), byte);
}

int I2C_PollAckStart(LATTIX_Session* session, uint8_t address, int read) {
  return lattix::poll_ack_start(lattix::configured_control_byte(session), address, read);
}

void I2C_Stop(LATTIX_Session* session) {
  lattix::stop(lattix::configured_control_byte(session));
}

}  // extern "C"
