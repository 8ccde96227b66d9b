// The kernel's PCI files as the Linux back end reads them: the device folders under
// <root>/sys/bus/pci/devices, their ids, resource list, interrupt line and generic user-space I/O
// binding, and the device nodes under <root>/dev. The root is "/" unless BELLMOR_PCI_ROOT names
// another folder (tests lay out a fake tree there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/kpci.h"
#include "unique_fd.h"

namespace platform::linux_pci {

inline constexpr char kRootEnv[] = "BELLMOR_PCI_ROOT";
inline constexpr char kVfioDriver[] = "vfio-pci";

// Opens one of the kernel's PCI files (an attribute such as vendor, resource or config, or a
// resourceN window) with `access` (O_RDONLY, O_WRONLY or O_RDWR), without blocking and without
// following a link in place of the file: the kernel's are regular files, and a FIFO, a device or
// a link put there could block or never end. An invalid descriptor otherwise, with *problem
// saying what the file is instead, or empty with errno set when the open itself failed.
UniqueFd openKernelFile(const std::filesystem::path& file, int access, std::string* problem);
// The text of such a file, which the kernel writes in one page at most; nullopt with *problem
// set when it cannot be read or is longer (an empty *problem: the file cannot be opened, errno).
std::optional<std::string> readKernelFile(const std::filesystem::path& file, std::string* problem);

// One PCI device. Its location's bus word carries the PCI domain above the bus number
// (domain << 8 | bus), so that locations stay unique on machines with several domains.
struct PciDevice {
  std::string name;  // "0000:01:00.0"
  KpciLocation location{};
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
};

// A base address register: its resourceN file number, kind (KPCI_ITEM_MEMORY or KPCI_ITEM_IO),
// base and length as the kernel's resource list gives them.
struct BaseRegister {
  unsigned index = 0;
  uint32_t kind = KPCI_ITEM_NONE;
  uint64_t base = 0;
  uint64_t length = 0;
};

class Sysfs {
 public:
  Sysfs();  // the root from the environment
  explicit Sysfs(std::filesystem::path root);

  std::filesystem::path devicesFolder() const;
  std::filesystem::path deviceFolder(const KpciLocation& location) const;
  std::filesystem::path deviceNode(const std::string& name) const;  // <root>/dev/<name>

  // The devices with the ids, in bus, slot and function order; nullopt with *problem set when
  // the devices folder cannot be read.
  std::optional<std::vector<PciDevice>> scan(uint32_t vendorId, uint32_t deviceId,
                                             std::string* problem) const;
  bool exists(const KpciLocation& location) const;
  // The base address registers in use (empty entries and the ROM left out); nullopt with
  // *problem set when the resource list cannot be read.
  std::optional<std::vector<BaseRegister>> baseRegisters(const KpciLocation& location,
                                                         std::string* problem) const;
  // The interrupt line, 0 when the card has none or it cannot be read.
  uint32_t interruptLine(const KpciLocation& location) const;
  // The name of the generic user-space I/O device ("uio0") bound to the card, if any.
  std::optional<std::string> uioDevice(const KpciLocation& location) const;
  // The name of the kernel driver bound to the card ("vfio-pci"), empty when none is.
  std::string driver(const KpciLocation& location) const;
  // The number of the card's IOMMU group; nullopt when the kernel runs without an IOMMU.
  std::optional<unsigned> iommuGroup(const KpciLocation& location) const;
  // <root>/sys/kernel/iommu_groups/<group>
  std::filesystem::path iommuGroupFolder(unsigned group) const;
  // How many interrupts that user-space I/O device counted; 0 when that cannot be read.
  uint32_t uioEvents(const KpciLocation& location, const std::string& uio) const;

 private:
  std::filesystem::path root_;
};

// "0000:01:00.0" for a location.
std::string deviceName(const KpciLocation& location);

}  // namespace platform::linux_pci
