// Pulsing the card's local-bus reset (bit 7 of the control byte) for a number of milliseconds.
#include "i2c_lines.h"
#include "lattix.h"
#include "timer_base.h"

namespace lattix {
namespace {

// Without a calibrated timer this many 16-bit register reads take about a millisecond.
constexpr uint32_t kUncalibratedReadsPerMillisecond = 7575;
constexpr uint8_t kResetReleased = 0x80;
constexpr uint8_t kLocked = 0x40;

void wait_milliseconds(LATTIX_Session* session, uint32_t milliseconds) {
  if (milliseconds == 0) return;
  if (g_timer.calibrated) {
    spin_for_ticks(static_cast<uint64_t>(milliseconds) * 1'000'000'000ull /
                   g_timer.picoseconds_per_tick);
    return;
  }
  for (uint32_t i = 0; i < milliseconds * kUncalibratedReadsPerMillisecond; ++i) {
    LATTIX_ReadRegWord(session, 0);
  }
}

}  // namespace
}  // namespace lattix

extern "C" {

// `route` picks the control byte's path for this call alone; the configuration route of the I2C
// functions is left as it is.
void LATTIX_PulseLocalReset(LATTIX_Session* session, uint32_t milliseconds, int route) {
  using namespace lattix;
  write_control_byte(session, route, kUnlockValue);
  uint8_t control = read_control_byte(session, route);
  const uint8_t asserted = control & static_cast<uint8_t>(~kResetReleased);
  write_control_byte(session, route, asserted);
  write_control_byte(session, route, asserted | kLocked);

  wait_milliseconds(session, milliseconds & 0xFFFF);

  write_control_byte(session, route, kUnlockValue);
  control = read_control_byte(session, route);
  write_control_byte(session, route, control | kResetReleased);
  write_control_byte(session, route, control | kResetReleased | kLocked);
}

}  // extern "C"
