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

void begin_transfer(LATTIX_Session* session, int route) {
  set_configuration_route(route);
  I2C_Init(session);
  I2C_UnLock(session);
}

// Start with the write bit and the byte address; true when both were acknowledged.
bool address_eeprom(LATTIX_Session* session, uint8_t device, uint8_t address) {
  return I2C_PollAckStart(session, eeprom_address(device), 0) == 0 &&
         I2C_Write8(session, address) == 0;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_EEPROMWrite(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t value,
                       int route) {
  lattix::begin_transfer(session, route);
  const bool written =
      lattix::address_eeprom(session, device, address) && I2C_Write8(session, value) == 0;
  I2C_Stop(session);
  I2C_Lock(session);
  return written ? 1 : 0;
}

int LATTIX_EEPROMRead(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t* value,
                      int route) {
  lattix::begin_transfer(session, route);
  const bool addressed = lattix::address_eeprom(session, device, address) &&
                         lattix::start_for_reading(session, lattix::eeprom_address(device)) == 0;
  if (addressed) *value = lattix::receive_byte(session);
  lattix::send_not_acknowledge(session);
  I2C_Stop(session);
  I2C_Lock(session);
  return addressed ? 1 : 0;
}

}  // extern "C"
