#include "i2c_lines.h"

#include "waits.h"

namespace lattix {
namespace {

constexpr uint8_t kDataRead = LATTIX_CONTROL_DATA_IN;
constexpr uint8_t kDataDrive = LATTIX_CONTROL_DATA_OUT;
constexpr uint8_t kClock = LATTIX_CONTROL_CLOCK;

// Shared by all sessions in the process; 0, the register path, until the first set.
int configurationRoute = 0;

// For example, 0x0C with bit 0x08 cleared gives 0x04, and setting it again gives 0x0C.
uint8_t withBit(uint8_t value, uint8_t bit, bool set) {
  return set ? static_cast<uint8_t>(value | bit) : static_cast<uint8_t>(value & ~bit);
}

}  // namespace

uint8_t readControlByte(const ControlByte& control) {
  return control.route == 0 ? LATTIX_ReadRegByte(control.session, kControlByteOffset)
                            : LATTIX_ReadConfigByte(control.session, kControlByteOffset);
}

void writeControlByte(const ControlByte& control, uint8_t value) {
  if (control.route == 0) {
    LATTIX_WriteRegByte(control.session, kControlByteOffset, value);
  } else {
    LATTIX_WriteConfigByte(control.session, kControlByteOffset, value);
  }
}

void setConfigurationRoute(int route) {
  configurationRoute = route;
}

ControlByte configuredControlByte(LATTIX_Session* session) {
  return {session, configurationRoute};
}

void setData(const ControlByte& control, bool high) {
  writeControlByte(control, withBit(readControlByte(control), kDataDrive, high));
}

void setClock(const ControlByte& control, bool high) {
  const uint8_t value = readControlByte(control);
  busDelay(control.session);
  writeControlByte(control, withBit(value, kClock, high));
}

bool sampleData(const ControlByte& control) {
  return (readControlByte(control) & kDataRead) != 0;
}

}  // namespace lattix
