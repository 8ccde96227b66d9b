// A card's configuration space through its sysfs config file: what the sysfs back end uses for
// every card and the VFIO back end for a card that this process does not hold.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform::linux_pci {

// 4 bytes at `offset` (a multiple of 4) into or from `buffer`: a status word, after saying why
// on failure (for a program without CAP_SYS_ADMIN the kernel shows only the first 64 bytes).
uint32_t readConfigFile(const std::filesystem::path& file, uint32_t offset, void* buffer);
uint32_t writeConfigFile(const std::filesystem::path& file, uint32_t offset, const void* buffer);

}  // namespace platform::linux_pci
