// The I2C lines on the bridge's control byte (register 0x78), kept apart from the protocol: the
// protocol only sets data, sets clock and samples data.
#pragma once

#include <cstdint>

#include "lattix.h"

namespace lattix {

inline constexpr uint8_t kUnlockValue = 0xA5;

// The control byte through window 2 (route 0) or through configuration space (any other route).
uint8_t read_control_byte(LATTIX_Session* session, int route);
void write_control_byte(LATTIX_Session* session, int route, uint8_t value);

// The route that the I2C and EEPROM functions use: set by every EEPROM call, kept until the next.
void set_configuration_route(int route);
int configuration_route();

// Line operations on the configuration route. Setting the clock waits one bus delay between
// reading the control byte and writing it back.
void set_data(LATTIX_Session* session, bool high);
void set_clock(LATTIX_Session* session, bool high);
bool sample_data(LATTIX_Session* session);

}  // namespace lattix
