// The Linux PCI back end: the kernel PCI driver's device name answered on the kernel's own
// interfaces (sysfs and the generic user-space I/O driver), see README.md of platform.
#pragma once

#include <cstdint>

namespace platform::linux_pci {

// True when the kernel's PCI devices can be read and one has these ids.
bool anyCardWithIds(uint32_t vendorId, uint32_t deviceId);
// Registers the driver for the kernel PCI driver's device name; false when another driver of the
// process answers to it.
bool registerDriver();

}  // namespace platform::linux_pci
