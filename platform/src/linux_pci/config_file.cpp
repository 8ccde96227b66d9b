/*
 * Opens a PCI card's configuration file, moves 32-bit values through it and turns failures into
 * messages that can be shown. The read and write functions open the file anew for each access and
 * answer with a KPCI status, while the shortfall check and the interrupt helpers work on a
 * descriptor that the caller keeps open.
 */
#include "config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "messages.h"
#include "platform/kpci.h"
#include "sysfs.h"

namespace platform::linux_pci {

namespace {

// The kernel shows a program without CAP_SYS_ADMIN only this much of a card's configuration.
constexpr ssize_t kUnprivilegedConfigBytes = 64;
constexpr size_t kConfigSpaceBytes = 4096;  // PCI Express; a PCI card has 256
// The command register's upper byte, and in it the Interrupt Disable bit (bit 10 of the register).
constexpr off_t kCommandHighByte = 0x05;
// The file is little-endian, so register bits 8 to 15 lie in this byte and bit 10 becomes bit 10 -
// 8 = 2, which is 0x04.
constexpr uint8_t kInterruptDisableBit = 0x04;

const char* useOf(int access) {
  switch (access) {
    case O_RDONLY:
      return "reading";
    case O_WRONLY:
      return "writing";
    default:
      return "reading and writing";
  }
}

}  // namespace

UniqueFd openConfig(const std::filesystem::path& file, int access) {
  std::string problem;
  UniqueFd fd = openKernelFile(file, access, &problem);
  // A failure is reported here but still returned as an invalid descriptor, so callers must check
  // valid(). errno counts only when openKernelFile gave no text of its own.
  if (!fd.valid()) reportOnce(problem.empty() ? openProblem(file, useOf(access), errno) : problem);
  return fd;
}

std::optional<std::string> configShortfall(int fd, const std::filesystem::path& file,
                                           uint32_t bytes) {
  char space[kConfigSpaceBytes];
  const size_t wanted = std::min<size_t>(bytes, sizeof space);
  const ssize_t got = pread(fd, space, wanted, 0);
  if (got < 0) return "cannot read " + file.string() + ": " + std::strerror(errno);
  if (static_cast<size_t>(got) >= wanted) return std::nullopt;
  // Reached only when more than 64 bytes were wanted: a request for 64 succeeds without the
  // capability, one for 256 that gets 64 ends here.
  if (got == kUnprivilegedConfigBytes) {
    return "the kernel shows this program only the first 64 bytes of " + file.string() +
           ": using the card needs root or the CAP_SYS_ADMIN capability";
  }
  if (got == 0) return file.string() + " is empty: the kernel shows none of the card's configuration";
  return file.string() + " ends after " + std::to_string(got) + " bytes, short of the " +
         std::to_string(wanted) + " needed";
}

uint32_t readConfigFile(const std::filesystem::path& file, uint32_t offset, void* buffer) {
  const UniqueFd config = openConfig(file, O_RDONLY);
  if (!config.valid()) return KPCI_STATUS_FAILED;
  uint32_t value = 0;
  if (pread(config.get(), &value, sizeof value, offset) != static_cast<ssize_t>(sizeof value)) {
    // A read past the visible end comes back short without setting errno, so the file is read
    // again from its start to learn where it ends. At offset 256 that asks for 260 bytes.
    reportOnce(configShortfall(config.get(), file, offset + sizeof value)
                   .value_or("cannot read " + file.string() + " at " + std::to_string(offset)));
    return KPCI_STATUS_FAILED;
  }
  // The caller's buffer changes only after a complete read.
  std::memcpy(buffer, &value, sizeof value);
  return KPCI_STATUS_SUCCESS;
}

uint32_t writeConfigFile(const std::filesystem::path& file, uint32_t offset, const void* buffer) {
  const UniqueFd config = openConfig(file, O_WRONLY);
  if (!config.valid()) return KPCI_STATUS_FAILED;
  uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  if (pwrite(config.get(), &value, sizeof value, offset) != static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot write " + file.string() + ": " + std::strerror(errno));
    return KPCI_STATUS_FAILED;
  }
  return KPCI_STATUS_SUCCESS;
}

std::optional<bool> interruptDisabled(int fd) {
  uint8_t high = 0;
  // Nothing means the byte could not be read, which differs from false, a clear bit.
  if (pread(fd, &high, 1, kCommandHighByte) != 1) return std::nullopt;
  return (high & kInterruptDisableBit) != 0;
}

bool setInterruptDisabled(int fd, bool disabled) {
  // Only the byte that holds the bit is read and written back, so the other command bits stay.
  uint8_t high = 0;
  if (pread(fd, &high, 1, kCommandHighByte) != 1) return false;
  // For example, 0x01 becomes 0x05 when disabling and 0x01 again when enabling.
  high = disabled ? high | kInterruptDisableBit : high & ~kInterruptDisableBit;
  return pwrite(fd, &high, 1, kCommandHighByte) == 1;
}

}  // namespace platform::linux_pci
