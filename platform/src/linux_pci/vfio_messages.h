// What the VFIO back end tells its user when a card cannot be used: what to bind, which
// permission or kernel setting is missing, and where the platform README says more.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::linux_pci {

// The card `name` is bound to `driver` (empty: to none) instead of vfio-pci; `folder` is its
// sysfs folder, whose driver_override and the bus's drivers_probe the commands name.
std::string bindToVfioProblem(const std::string& name, const std::string& driver,
                              const std::filesystem::path& folder);
// The card `name` has no IOMMU group: the kernel runs without an IOMMU.
std::string noIommuProblem(const std::string& name);
// The group's device node could not be opened (`error` is errno); `group` names the file's group
// when it is known.
std::string groupNodeProblem(const std::filesystem::path& node, int error,
                             const std::string& group);
// Mapping `bytes` for DMA was refused with ENOMEM: the locked-memory limit of this process
// (`limit` bytes, RLIM_INFINITY for none) is used up.
std::string lockedMemoryProblem(uint64_t bytes, uint64_t limit);

}  // namespace platform::linux_pci
