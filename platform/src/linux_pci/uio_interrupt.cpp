#include "uio_interrupt.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "messages.h"

namespace platform::linux_pci {

namespace {

constexpr uint32_t kUnmask = 1;
constexpr uint32_t kMask = 0;

}  // namespace

UioInterrupt::UioInterrupt(Sysfs sysfs, KpciLocation location)
    : sysfs_(std::move(sysfs)), location_(location) {}

bool UioInterrupt::openNode() {
  if (node_.valid()) return true;
  const std::optional<std::string> uio = sysfs_.uioDevice(location_);
  if (!uio) {
    const std::string name = deviceName(location_);
    const std::filesystem::path probe = sysfs_.devicesFolder().parent_path() / "drivers_probe";
    reportOnce("interrupts of the card " + name +
               " need it bound to the kernel's uio_pci_generic driver: as root, \"modprobe "
               "uio_pci_generic && echo uio_pci_generic > " +
               (sysfs_.deviceFolder(location_) / "driver_override").string() + " && echo " + name +
               " > " + probe.string() + "\" (see the platform README)");
    return false;
  }
  const std::filesystem::path path = sysfs_.deviceNode(*uio);
  // O_NOCTTY: a test tree may stand in a terminal for the device.
  node_ = UniqueFd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!node_.valid()) {
    reportOnce(openProblem(path, "reading and writing", errno));
    return false;
  }
  uioName_ = *uio;
  return true;
}

void UioInterrupt::writeControl(uint32_t value) {
  if (write(node_.get(), &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot " + std::string(value == kUnmask ? "unmask" : "mask") +
               " the interrupt of " + deviceName(location_) + " through " + uioName_ + ": " +
               std::strerror(errno));
  }
}

bool UioInterrupt::arm() {
  if (!openNode()) return false;
  // The driver's count at this moment, so that interrupts before the enable are not reported.
  std::ifstream event(sysfs_.deviceFolder(location_) / "uio" / uioName_ / "event");
  uint32_t total = 0;
  if (!(event >> total)) total = 0;
  last_ = total;
  writeControl(kUnmask);
  return true;
}

void UioInterrupt::disarm() {
  writeControl(kMask);
}

Interrupt::Taken UioInterrupt::take(uint32_t* arrived) {
  uint32_t total = 0;
  const ssize_t got = read(node_.get(), &total, sizeof total);
  if (got == static_cast<ssize_t>(sizeof total)) {
    *arrived = total - last_;
    last_ = total;
    return Taken::Arrived;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Taken::None;
  report("the card's user-space I/O device failed: " +
         std::string(got < 0 ? std::strerror(errno) : "it closed"));
  return Taken::Failed;
}

void UioInterrupt::rearm() {
  writeControl(kUnmask);
}

}  // namespace platform::linux_pci
