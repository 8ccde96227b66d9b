// Bit-banged I2C protocol on the line operations: starts, bytes, acknowledges and stop, each line
// change followed by the bus delays the devices need.
#include "i2c_protocol.h"

#include "i2c_lines.h"
#include "timer_base.h"

namespace lattix {
namespace {

constexpr int kStartAttempts = 49;
// Without a calibrated timer the bus time of this many register reads makes one delay.
constexpr int kUncalibratedDelayReads = 18;

bool g_i2c_initialised = false;

void delay(LATTIX_Session* session) {
  I2C_Delay(session);
}

void delays(LATTIX_Session* session, int count) {
  for (int i = 0; i < count; ++i) delay(session);
}

uint8_t address_byte(uint8_t address, int read) {
  return static_cast<uint8_t>((address << 1) | read);
}

}  // namespace

int start_for_reading(LATTIX_Session* session, uint8_t address) {
  set_clock(session, true);
  delays(session, 2);
  set_data(session, false);
  delay(session);
  set_clock(session, false);
  delay(session);
  return I2C_Write8(session, address_byte(address, 1));
}

uint8_t receive_byte(LATTIX_Session* session) {
  set_data(session, true);
  delay(session);
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    set_clock(session, true);
    delay(session);
    value = static_cast<uint8_t>((value << 1) | (sample_data(session) ? 1 : 0));
    delay(session);
    set_clock(session, false);
    delays(session, 2);
  }
  return value;
}

void send_not_acknowledge(LATTIX_Session* session) {
  set_data(session, true);
  delay(session);
  set_clock(session, true);
  delays(session, 2);
  set_clock(session, false);
  delay(session);
}

}  // namespace lattix

using lattix::delay;
using lattix::delays;
using lattix::set_clock;
using lattix::set_data;

extern "C" {

void I2C_Delay(LATTIX_Session* session) {
  if (lattix::g_timer.calibrated) {
    lattix::spin_for_ticks(lattix::g_timer.ticks_per_delay);
    return;
  }
  for (int i = 0; i < lattix::kUncalibratedDelayReads; ++i) LATTIX_ReadRegDWord(session, 0);
}

void I2C_UnLock(LATTIX_Session* session) {
  const int route = lattix::configuration_route();
  lattix::write_control_byte(session, route, lattix::kUnlockValue);
  const uint8_t control = lattix::read_control_byte(session, route);
  lattix::write_control_byte(session, route, control | 0x01);
}

void I2C_Lock(LATTIX_Session* session) {
  const int route = lattix::configuration_route();
  const uint8_t control = lattix::read_control_byte(session, route);
  lattix::write_control_byte(session, route, control & 0xFE);
  lattix::write_control_byte(session, route, control | 0x40);
}

void I2C_Init(LATTIX_Session* session) {
  if (lattix::g_i2c_initialised) return;
  I2C_UnLock(session);
  I2C_Stop(session);
  I2C_Lock(session);
  lattix::g_i2c_initialised = true;
}

int I2C_Write8(LATTIX_Session* session, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    set_data(session, ((byte >> bit) & 1) != 0);
    delay(session);
    set_clock(session, true);
    delays(session, 2);
    set_clock(session, false);
    delay(session);
  }
  set_data(session, true);
  delay(session);
  set_clock(session, true);
  delay(session);
  const int not_acknowledged = lattix::sample_data(session) ? 1 : 0;
  delay(session);
  set_clock(session, false);
  delays(session, 2);
  return not_acknowledged;
}

// Each retry is a repeated start with no stop between, so the polling also waits out an
// EEPROM's write cycle.
int I2C_PollAckStart(LATTIX_Session* session, uint8_t address, int read) {
  for (int attempt = 0; attempt < lattix::kStartAttempts; ++attempt) {
    set_clock(session, true);
    delays(session, 2);
    set_data(session, false);
    delays(session, 2);
    set_clock(session, false);
    delay(session);
    if (I2C_Write8(session, lattix::address_byte(address, read)) == 0) return 0;
  }
  return 2;
}

void I2C_Stop(LATTIX_Session* session) {
  set_data(session, false);
  delay(session);
  set_clock(session, true);
  delays(session, 2);
  set_data(session, true);
  delay(session);
}

}  // extern "C"
