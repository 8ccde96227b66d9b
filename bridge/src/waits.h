// The waits of the I2C and reset sequences, each rule in one function.
#pragma once

#include <cstdint>

#include "lattix.h"

namespace lattix {

// One bus delay D. With the timer base calibrated: spins on the performance counter until one
// delay length (2.5 us) has passed, counted from the delay's start when the control byte was
// written since the previous delay, else from the previous delay's deadline. So a run of delays
// between two line changes lasts at least their sum, and the time spent between them (a read of
// the control byte, a call) is not added on top. Without a calibrated timer base: the bus time of
// 18 reads of bridge register 0x00.
void busDelay(LATTIX_Session* session);

// The control byte's offset among the bridge's registers, in the register window and in
// configuration space alike.
inline constexpr uint32_t kControlByteOffset = 0x78;

// Called after every write that reached the bridge's registers [offset, offset + bytes), on
// either route and whoever made it: one that covers the control byte may have changed a line,
// so the next bus delay counts from its own start.
void noteRegisterWrite(uint32_t offset, uint32_t bytes);

// The local-bus reset's hold time: `milliseconds` on the performance counter, none for 0; without
// a calibrated timer base, 7575 reads of the 16-bit bridge register 0x00 per millisecond.
void resetWait(LATTIX_Session* session, uint32_t milliseconds);

}  // namespace lattix
