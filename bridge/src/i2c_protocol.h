// Protocol steps used by the EEPROM functions besides the exported I2C_* calls.
#pragma once

#include <cstdint>

#include "lattix.h"

namespace lattix {

// Repeated start and the address with the read bit, without retries; 0 when acknowledged.
int start_for_reading(LATTIX_Session* session, uint8_t address);

// Receives one byte, most significant bit first, leaving the acknowledge to the caller.
uint8_t receive_byte(LATTIX_Session* session);

// Ends a read with a not-acknowledge.
void send_not_acknowledge(LATTIX_Session* session);

}  // namespace lattix
