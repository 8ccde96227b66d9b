// A card's configuration space as the kernel shows it: the device folder's config file, opened
// as one of the kernel's files (sysfs.h), read and written in place. The sysfs back end reaches
// every card so, the VFIO back end a card that this process does not hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "unique_fd.h"

namespace platform::linux_pci {

// The card's config file opened with `access` (O_RDONLY, O_WRONLY or O_RDWR); invalid after
// saying why (once): a missing permission names the file and the access needed.
UniqueFd openConfig(const std::filesystem::path& file, int access);

// Nothing when the file shows at least `bytes` bytes; else why not, for a message: the kernel
// shows a program without CAP_SYS_ADMIN only the first 64 bytes, and any other length (an empty
// file among them) is said as it is.
std::optional<std::string> configShortfall(int fd, const std::filesystem::path& file,
                                           uint32_t bytes);

// 4 bytes at `offset` (a multiple of 4) into or from `buffer`: a status word, after saying why
// on failure.
uint32_t readConfigFile(const std::filesystem::path& file, uint32_t offset, void* buffer);
uint32_t writeConfigFile(const std::filesystem::path& file, uint32_t offset, const void* buffer);

// The Interrupt Disable bit of the card's command register (bit 10), by which the kernel's
// uio_pci_generic masks the card's interrupt line at each interrupt and a program unmasks it.
std::optional<bool> interruptDisabled(int fd);
// Sets or clears that bit, leaving the rest of the command register; false on failure.
bool setInterruptDisabled(int fd, bool disabled);

}  // namespace platform::linux_pci
