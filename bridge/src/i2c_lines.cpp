#include "i2c_lines.h"

#include "waits.h"

namespace lattix {
namespace {

constexpr uint32_t kControlByteOffset = 0x78;
constexpr uint8_t kDataRead = 0x02;
constexpr uint8_t kDataDrive = 0x04;
constexpr uint8_t kClock = 0x08;

int g_configuration_route = 0;

uint8_t with_bit(uint8_t value, uint8_t bit, bool set) {
  return set ? static_cast<uint8_t>(value | bit) : static_cast<uint8_t>(value & ~bit);
}

}  // namespace

uint8_t read_control_byte(const ControlByte& control) {
  return control.route == 0 ? LATTIX_ReadRegByte(control.session, kControlByteOffset)
                            : LATTIX_ReadConfigByte(control.session, kControlByteOffset);
}

void write_control_byte(const ControlByte& control, uint8_t value) {
  if (control.route == 0) {
    LATTIX_WriteRegByte(control.session, kControlByteOffset, value);
  } else {
    LATTIX_WriteConfigByte(control.session, kControlByteOffset, value);
  }
  control_byte_written();
}

void set_configuration_route(int route) {
  g_configuration_route = route;
}

ControlByte configured_control_byte(LATTIX_Session* session) {
  return {session, g_configuration_route};
}

void set_data(const ControlByte& control, bool high) {
  write_control_byte(control, with_bit(read_control_byte(control), kDataDrive, high));
}

void set_clock(const ControlByte& control, bool high) {
  const uint8_t value = read_control_byte(control);
  bus_delay(control.session);
  write_control_byte(control, with_bit(value, kClock, high));
}

bool sample_data(const ControlByte& control) {
  return (read_control_byte(control) & kDataRead) != 0;
}

}  // namespace lattix
