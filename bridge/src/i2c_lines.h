// The I2C lines on the bridge's control byte (register 0x78), kept apart from the protocol: the
// protocol only sets data, sets clock and samples data, on a control byte that it is handed.
#pragma once

#include <cstdint>

#include "lattix.h"

namespace lattix {

// The control byte's offset among the bridge's registers, in the register window and in
// configuration space alike.
inline constexpr uint32_t kControlByteOffset = LATTIX_CONTROL_BYTE_REGISTER;
inline constexpr uint8_t kUnlockValue = 0xA5;

// The control byte as one session reaches it: through window 2 (route 0) or through
// configuration space (any other route).
struct ControlByte {
  LATTIX_Session* session;
  int route;
};

uint8_t readControlByte(const ControlByte& control);
void writeControlByte(const ControlByte& control, uint8_t value);

// The route that the I2C and EEPROM functions use: set by every EEPROM call, kept until the next.
void setConfigurationRoute(int route);
// The session's control byte on that route, as the exported I2C functions reach it.
ControlByte configuredControlByte(LATTIX_Session* session);

// Line operations. Setting the clock waits one bus delay between reading the control byte and
// writing it back; setting data and sampling do not wait.
void setData(const ControlByte& control, bool high);
void setClock(const ControlByte& control, bool high);
bool sampleData(const ControlByte& control);

}  // namespace lattix
