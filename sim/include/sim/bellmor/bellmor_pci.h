// The PCI identity of a Bellmor card: ids, configuration space and resource list, laid out so
// that the bridge library's window matching accepts the card without No Checks. The Bellmor card
// model calls configurePci on itself and adds the behaviour behind the resources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bellmor_board_facts.h"
#include "sim/card.h"

namespace sim::bellmor {

// The kind name under which the machine's state lists a Bellmor card.
inline constexpr char kCardKind[] = "bellmor";

inline constexpr uint32_t kVendorId = BELLMOR_VENDOR_ID;
inline constexpr uint32_t kDeviceId = BELLMOR_DEVICE_ID;
inline constexpr uint32_t kInterruptLine = 11;

// Resource indexes, in the order of the card's resource list.
inline constexpr size_t kInterruptResource = 0;
inline constexpr size_t kApertureZeroResource = 1;  // window 0, 0x100000 bytes
inline constexpr size_t kRegisterResource = 2;      // window 2, the bridge's 256 registers
inline constexpr size_t kControlResource = 3;       // window 3, control words 0x100..0x300

inline constexpr uint64_t kApertureZeroBase = 0xF0000000;
inline constexpr uint64_t kRegisterBase = 0xF0100000;
inline constexpr uint64_t kControlBase = 0xF0200000;
inline constexpr uint32_t kApertureZeroLength = 0x100000;
inline constexpr uint32_t kRegisterLength = 256;
inline constexpr uint32_t kControlLength = 0x1000;

// Fills the configuration space and adds the four resources. The card must have been built with
// kVendorId and kDeviceId and have no resources yet.
void configurePci(Card& card);

}  // namespace sim::bellmor
