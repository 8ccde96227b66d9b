// Serial EEPROM byte write and read on the I2C bus. The write does not wait for the EEPROM's
// internal write cycle: the next transfer's start polls until the EEPROM acknowledges again.
#include "i2c_lines.h"
#include "i2c_protocol.h"
#include "lattix.h"

namespace lattix {
namespace {

constexpr uint8_t kEepromAddressBase = 0x50;

uint8_t eepromAddress(uint8_t device) {
  return static_cast<uint8_t>(device | kEepromAddressBase);
}

// Makes `route` the configuration route and opens a series of changes on its control byte.
ControlByte beginTransfer(LATTIX_Session* session, int route) {
  setConfigurationRoute(route);
  const ControlByte control = configuredControlByte(session);
  initOnce(control);
  unlock(control);
  return control;
}

// Start with the write bit and the byte address; true when both were acknowledged.
bool addressEeprom(const ControlByte& control, uint8_t device, uint8_t address) {
  return pollAckStart(control, eepromAddress(device), 0) == 0 && writeByte(control, address) == 0;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_EEPROMWrite(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t value,
                       int route) {
  using namespace lattix;
  const ControlByte control = beginTransfer(session, route);
  const bool written = addressEeprom(control, device, address) && writeByte(control, value) == 0;
  stop(control);
  lock(control);
  return written ? 1 : 0;
}

int LATTIX_EEPROMRead(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t* value,
                      int route) {
  using namespace lattix;
  const ControlByte control = beginTransfer(session, route);
  const bool addressed = addressEeprom(control, device, address) &&
                         startForReading(control, eepromAddress(device)) == 0;
  if (addressed) *value = receiveByte(control);
  sendNotAcknowledge(control);
  stop(control);
  lock(control);
  return addressed ? 1 : 0;
}

}  // extern "C"
