// The waits of the I2C and reset sequences, each rule in one function.
#pragma once

#include <cstdint>

#include "lattix.h"

namespace lattix {

// One bus delay D. With the timer base calibrated: spins on the performance counter until it has
// passed the count read at the delay's own start by more than the ticks in 2.5 us. Each delay
// stands alone: the library cannot see every line change (a caller may write the control byte
// through the pointer of LATTIX_GetPointerToSpace), so no delay may lean on an earlier one.
// Without a calibrated timer base: the bus time of 18 reads of bridge register 0x00.
void busDelay(LATTIX_Session* session);

// The local-bus reset's hold time: `milliseconds` on the performance counter, none for 0; without
// a calibrated timer base, 7575 reads of the 16-bit bridge register 0x00 per millisecond.
void resetWait(LATTIX_Session* session, uint32_t milliseconds);

}  // namespace lattix
