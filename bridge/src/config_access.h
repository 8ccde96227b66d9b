// PCI configuration space of a session's card, in aligned 32-bit words.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/kpci.h"

namespace lattix {

// Reads the aligned 32-bit word at `alignedOffset` on an existing connection; 0 where the
// request does not fill it.
uint32_t readConfigWord(PLATFORM_HANDLE connection, const KpciLocation& location,
                        uint32_t alignedOffset);

// Writes the aligned 32-bit word and returns the request's status word.
uint32_t writeConfigWord(PLATFORM_HANDLE connection, const KpciLocation& location,
                         uint32_t alignedOffset, uint32_t value);

}  // namespace lattix
