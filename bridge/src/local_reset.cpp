// Pulsing the card's local-bus reset (bit 7 of the control byte) for a number of milliseconds.
#include "i2c_lines.h"
#include "lattix.h"
#include "waits.h"

namespace lattix {
namespace {

constexpr uint8_t kResetReleased = 0x80;
constexpr uint8_t kLocked = 0x40;

}  // namespace
}  // namespace lattix

extern "C" {

// `route` picks the control byte's path for this call alone; the configuration route of the I2C
// functions is left as it is.
void LATTIX_PulseLocalReset(LATTIX_Session* session, uint32_t milliseconds, int route) {
  using namespace lattix;
  const ControlByte control{session, route};
  writeControlByte(control, kUnlockValue);
  uint8_t value = readControlByte(control);
  const uint8_t asserted = value & static_cast<uint8_t>(~kResetReleased);
  writeControlByte(control, asserted);
  writeControlByte(control, asserted | kLocked);

  resetWait(session, milliseconds & 0xFFFF);

  writeControlByte(control, kUnlockValue);
  value = readControlByte(control);
  writeControlByte(control, value | kResetReleased);
  writeControlByte(control, value | kResetReleased | kLocked);
}

}  // extern "C"
