// The PCI identity of a Bellmor card: ids, configuration space and resource list, laid out so
// that the bridge library's window matching accepts the card without No Checks. The Bellmor card
// model calls configureBellmorPci on itself and adds the behaviour behind the resources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/card.h"

namespace sim {

inline constexpr uint32_t kBellmorVendorId = 0x11B0;
inline constexpr uint32_t kBellmorDeviceId = 0x0200;
inline constexpr uint32_t kBellmorInterruptLine = 11;

// Resource indexes, in the order of the card's resource list.
inline constexpr size_t kBellmorInterruptResource = 0;
inline constexpr size_t kBellmorApertureZeroResource = 1;  // window 0, 0x100000 bytes
inline constexpr size_t kBellmorRegisterResource = 2;      // window 2, the bridge's 256 registers
inline constexpr size_t kBellmorControlResource = 3;       // window 3, control words 0x100..0x300

inline constexpr uint64_t kBellmorApertureZeroBase = 0xF0000000;
inline constexpr uint64_t kBellmorRegisterBase = 0xF0100000;
inline constexpr uint64_t kBellmorControlBase = 0xF0200000;
inline constexpr uint32_t kBellmorApertureZeroLength = 0x100000;
inline constexpr uint32_t kBellmorRegisterLength = 256;
inline constexpr uint32_t kBellmorControlLength = 0x1000;

// Fills the configuration space and adds the four resources. The card must have been built with
// kBellmorVendorId and kBellmorDeviceId and have no resources yet.
void configureBellmorPci(Card& card);

}  // namespace sim
