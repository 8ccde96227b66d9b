// Serial EEPROM byte write and read on the I2C bus. The write does not wait for the EEPROM's
// internal write cycle: the next transfer's start polls until the EEPROM acknowledges again.
#include "i2c_lines.h"
#include "i2c_protocol.h"
#include "lattix.h"

namespace lattix {
namespace {

constexpr uint8_t kEepromAddressBase = 0x50;

uint8_t eeprom_address(uint8_t device) {
  return static_cast<uint8_t>(device | kEepromAddressBase);
}

// Makes `route` the configuration route and opens a series of changes on its control byte.
ControlByte begin_transfer(LATTIX_Session* session, int route) {
  set_configuration_route(route);
  const ControlByte control = configured_control_byte(session);
  init_once(control);
  unlock(control);
  return control;
}

// Start with the write bit and the byte address; true when both were acknowledged.
bool address_eeprom(const ControlByte& control, uint8_t device, uint8_t address) {
  return poll_ack_start(control, eeprom_address(device), 0) == 0 &&
         write_byte(control, address) == 0;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_EEPROMWrite(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t value,
                       int route) {
  using namespace lattix;
  const ControlByte control = begin_transfer(session, route);
  const bool written = address_eeprom(control, device, address) && write_byte(control, value) == 0;
  stop(control);
  lock(control);
  return written ? 1 : 0;
}

int LATTIX_EEPROMRead(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t* value,
                      int route) {
  using namespace lattix;
  const ControlByte control = begin_transfer(session, route);
  const bool addressed = address_eeprom(control, device, address) &&
                         start_for_reading(control, eeprom_address(device)) == 0;
  if (addressed) *value = receive_byte(control);
  send_not_acknowledge(control);
  stop(control);
  lock(control);
  return addressed ? 1 : 0;
}

}  // extern "C"
