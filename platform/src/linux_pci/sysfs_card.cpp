#include "sysfs_card.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "config_file.h"
#include "messages.h"
#include "uio_interrupt.h"

namespace platform::linux_pci {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kConfigBytes = 256;  // the header and device-specific registers a session uses

}  // namespace

SysfsCard::SysfsCard(const Sysfs& sysfs, const KpciLocation& location, UniqueFd config)
    : sysfs_(sysfs),
      location_(location),
      folder_(sysfs.deviceFolder(location)),
      config_(std::move(config)) {}

std::unique_ptr<HeldCard> SysfsCard::hold(const Sysfs& sysfs, const KpciLocation& location,
                                          Outcome* outcome) {
  *outcome = Outcome::Failed;
  const fs::path config = sysfs.deviceFolder(location) / "config";
  UniqueFd file = openConfig(config, O_RDWR);
  if (!file.valid()) return nullptr;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      *outcome = Outcome::HeldElsewhere;
    } else {
      report("cannot lock " + config.string() + ": " + std::strerror(errno));
    }
    return nullptr;
  }
  // A session reads and later writes back words beyond the first 64 bytes, which the kernel
  // hides from a program without CAP_SYS_ADMIN; holding the card without them would write back
  // zeros on close.
  if (const auto shortfall = configShortfall(file.get(), config, kConfigBytes)) {
    reportOnce(*shortfall);
    return nullptr;
  }
  *outcome = Outcome::Held;
  return std::unique_ptr<HeldCard>(new SysfsCard(sysfs, location, std::move(file)));
}

UniqueFd SysfsCard::openResource(const BaseRegister& bar) const {
  const fs::path path = folder_ / ("resource" + std::to_string(bar.index));
  std::string problem;
  UniqueFd file = openKernelFile(path, O_RDWR, &problem);
  if (!file.valid()) {
    reportOnce(problem.empty() ? openProblem(path, "reading and writing", errno) : problem);
    return file;
  }
  // The kernel sizes a resource file to its register; a shorter file would fault on access.
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || static_cast<uint64_t>(status.st_size) < bar.length) {
    report(path.string() + " is shorter than the card's window of " + std::to_string(bar.length) +
           " bytes");
    file.reset();
  }
  return file;
}

std::optional<uintptr_t> SysfsCard::mapMemory(const BaseRegister& bar) {
  UniqueFd file = openResource(bar);
  if (!file.valid()) return std::nullopt;
  // The kernel maps a register from the start of the page that holds its base; a file in a test
  // tree starts at the base itself, which tests keep page-aligned.
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return mapWindow(file.get(), 0, bar.base % page, bar,
                   (folder_ / ("resource" + std::to_string(bar.index))).string());
}

bool SysfsCard::openPorts(const BaseRegister& bar) {
  UniqueFd file = openResource(bar);
  if (!file.valid()) return false;
  addPorts(file.get(), 0, bar);
  portFiles_.push_back(std::move(file));
  return true;
}

uint32_t SysfsCard::readConfig(uint32_t offset, void* buffer) {
  return readConfigFile(folder_ / "config", offset, buffer);
}

uint32_t SysfsCard::writeConfig(uint32_t offset, const void* buffer) {
  return writeConfigFile(folder_ / "config", offset, buffer);
}

std::shared_ptr<Interrupt> SysfsCard::makeInterrupt() {
  return std::make_shared<UioInterrupt>(sysfs_, location_);
}

std::unique_ptr<DmaBuffer> SysfsCard::lockDma(uint32_t /*bytes*/) {
  reportOnce(
      "DMA buffers are not available through the sysfs back end: sysfs and uio_pci_generic "
      "offer no safe way to give the card a buffer; bind the card to vfio-pci for DMA (see the "
      "platform README)");
  return nullptr;
}

}  // namespace platform::linux_pci
