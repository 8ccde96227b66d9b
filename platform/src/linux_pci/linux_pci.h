// The Linux PCI back ends: the kernel PCI driver's device name answered on the kernel's own
// interfaces, through sysfs and the generic user-space I/O driver, or through VFIO (see
// README.md of platform).
#pragma once

#include <cstdint>

namespace platform::linux_pci {

// How the cards with the ids are bound: none found (or the kernel's PCI devices cannot be read),
// at least one bound to vfio-pci, or all to another driver or none.
enum class Binding { NoCard, Vfio, Other };
Binding boardBinding(uint32_t vendorId, uint32_t deviceId);

// Register the driver of a back end for the kernel PCI driver's device name; false when another
// driver of the process answers to it.
bool registerSysfsDriver();
bool registerVfioDriver();

}  // namespace platform::linux_pci
