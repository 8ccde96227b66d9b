// The bit-banged I2C protocol on one control byte: the steps behind the exported I2C_* functions
// and the EEPROM transfers. Each step says the lines' state at its entry and exit ("clock low"
// means the master holds the clock line low; data "released" is driven high, so a device may pull
// it low).
#pragma once

#include <cstdint>

#include "i2c_lines.h"

namespace lattix {

// Opens a series of changes: the unlock value, then the control byte read back with bit 0 set.
// Lines unchanged.
void unlock(const ControlByte& control);
// Ends a series of changes: bit 0 cleared, then the lock bit set. Lines unchanged.
void lock(const ControlByte& control);
// Unlock, stop, lock, once per process; later calls do nothing.
void initOnce(const ControlByte& control);

// Start and the address byte, up to 49 attempts each a repeated start; 0 at the first
// acknowledge, 2 after 49 without. Entry: data released. Exit: clock low, data released.
int pollAckStart(const ControlByte& control, uint8_t address, int read);
// One byte, most significant bit first, and its acknowledge; 0 when acknowledged, 1 when not.
// Entry: clock low. Exit: clock low, data released.
int writeByte(const ControlByte& control, uint8_t byte);
// Entry: clock low. Exit: clock and data high (the bus idle).
void stop(const ControlByte& control);

// Repeated start and the address with the read bit, without retries; 0 when acknowledged.
// Entry: clock low, data released. Exit: clock low, data released.
int startForReading(const ControlByte& control, uint8_t address);
// Receives one byte, most significant bit first, leaving the acknowledge to the caller.
// Entry: clock low. Exit: clock low, data released.
uint8_t receiveByte(const ControlByte& control);
// Ends a read with a not-acknowledge. Entry: clock low. Exit: clock low, data high.
void sendNotAcknowledge(const ControlByte& control);

}  // namespace lattix
