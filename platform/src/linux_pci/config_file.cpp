#include "config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "messages.h"
#include "platform/kpci.h"
#include "unique_fd.h"

namespace platform::linux_pci {

namespace {

// The kernel shows a program without CAP_SYS_ADMIN only this much of a card's configuration.
constexpr uint32_t kUnprivilegedConfigBytes = 64;

}  // namespace

uint32_t readConfigFile(const std::filesystem::path& file, uint32_t offset, void* buffer) {
  UniqueFd config(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!config.valid()) {
    reportOnce(openProblem(file, "reading", errno));
    return KPCI_STATUS_FAILED;
  }
  uint32_t value = 0;
  const ssize_t got = pread(config.get(), &value, sizeof value, offset);
  if (got == static_cast<ssize_t>(sizeof value)) {
    std::memcpy(buffer, &value, sizeof value);
    return KPCI_STATUS_SUCCESS;
  }
  if (got >= 0 && offset >= kUnprivilegedConfigBytes) {
    reportOnce("the kernel shows only the first 64 bytes of " + file.string() +
               " to this program: reading the card's configuration needs root or the "
               "CAP_SYS_ADMIN capability");
  } else {
    reportOnce("cannot read " + file.string() + ": " +
               (got < 0 ? std::strerror(errno) : "the file ends early"));
  }
  return KPCI_STATUS_FAILED;
}

uint32_t writeConfigFile(const std::filesystem::path& file, uint32_t offset, const void* buffer) {
  UniqueFd config(open(file.c_str(), O_WRONLY | O_CLOEXEC));
  if (!config.valid()) {
    reportOnce(openProblem(file, "writing", errno));
    return KPCI_STATUS_FAILED;
  }
  uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  if (pwrite(config.get(), &value, sizeof value, offset) != static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot write " + file.string() + ": " + std::strerror(errno));
    return KPCI_STATUS_FAILED;
  }
  return KPCI_STATUS_SUCCESS;
}

}  // namespace platform::linux_pci
