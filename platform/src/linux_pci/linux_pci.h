// The Linux PCI back ends: the kernel PCI driver's device name answered on the kernel's own
// interfaces, through VFIO or through sysfs and the generic user-space I/O driver (see README.md
// of platform).
#pragma once

#include "platform/backends.h"

namespace platform::linux_pci {

// "vfio": it finds a card with one of the ids that is bound to vfio-pci.
const PlatformBackendProbe& vfioProbe();
// "linux": it finds a card with one of the ids in the kernel's PCI tree, bound to any driver.
const PlatformBackendProbe& sysfsProbe();

}  // namespace platform::linux_pci
