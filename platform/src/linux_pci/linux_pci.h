// The Linux PCI back end: the kernel PCI driver's device name answered on the kernel's own
// interfaces (sysfs and the generic user-space I/O driver), see README.md of platform.
#pragma once

#include "platform/backends.h"

namespace platform::linux_pci {

// The back end's probe, "linux": it finds a card with one of the ids in the kernel's PCI tree.
const PlatformBackendProbe& probe();

}  // namespace platform::linux_pci
