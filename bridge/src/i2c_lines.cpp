#include "i2c_lines.h"

namespace lattix {
namespace {

constexpr uint32_t kControlByte = 0x78;
constexpr uint8_t kDataRead = 0x02;
constexpr uint8_t kDataDrive = 0x04;
constexpr uint8_t kClock = 0x08;

int g_configuration_route = 0;

uint8_t with_bit(uint8_t value, uint8_t bit, bool set) {
  return set ? static_cast<uint8_t>(value | bit) : static_cast<uint8_t>(value & ~bit);
}

}  // namespace

uint8_t read_control_byte(LATTIX_Session* session, int route) {
  return route == 0 ? LATTIX_ReadRegByte(session, kControlByte)
                    : LATTIX_ReadConfigByte(session, kControlByte);
}

void write_control_byte(LATTIX_Session* session, int route, uint8_t value) {
  if (route == 0) {
    LATTIX_WriteRegByte(session, kControlByte, value);
  } else {
    LATTIX_WriteConfigByte(session, kControlByte, value);
  }
}

void set_configuration_route(int route) {
  g_configuration_route = route;
}

int configuration_route() {
  return g_configuration_route;
}

void set_data(LATTIX_Session* session, bool high) {
  const int route = g_configuration_route;
  write_control_byte(session, route, with_bit(read_control_byte(session, route), kDataDrive, high));
}

void set_clock(LATTIX_Session* session, bool high) {
  const int route = g_configuration_route;
  const uint8_t value = read_control_byte(session, route);
  I2C_Delay(session);
  write_control_byte(session, route, with_bit(value, kClock, high));
}

bool sample_data(LATTIX_Session* session) {
  return (read_control_byte(session, g_configuration_route) & kDataRead) != 0;
}

}  // namespace lattix
