// Writing one filter clock's pots and range outputs over the card's I2C bus.
#pragma once

#include <cstdint>

#include "bellmor_clock_synthesis.h"
#include "lattix.h"

namespace bellmor {

// Bus switch byte that connects filter clock `clock` (0..3) alone.
constexpr uint8_t clockBusSelect(int clock) {
  return static_cast<uint8_t>(1u << clock);
}

// Selects the clock's branch on the bus switch, then writes R1 and R2 (AD5242, with the x200 bits
// in both instructions) and R3 (AD5241, with the divider bits). Reads only sR1, sR2, sR3, x200 and
// div. Returns the code of the first unacknowledged step, after stopping the bus and giving the
// lines back; pots written before that step keep their new values.
int WriteClockPots(LATTIX_Session* session, const ClockSettings& settings, uint8_t select);

}  // namespace bellmor
