/*
 * Controls one card's interrupt through its user-space I/O node and turns the driver's running
 * count into totals since the enable. enable() opens the node, takes the baseline and unmasks;
 * counted() then works from that baseline, and disable() masks and signals stop_. The node stays
 * open across a disable, so a later enable() reuses it.
 */
#include "uio_interrupt.h"

#include <fcntl.h>
#include <sys/eventfd.h>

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
  // The kernel's user-space I/O layer accepts only writes of exactly four bytes.
  if (write(node_.get(), &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot " + std::string(value == kUnmask ? "unmask" : "mask") +
               " the interrupt of " + deviceName(location_) + " through " + uioName_ + ": " +
               std::strerror(errno));
  }
}

bool UioInterrupt::enable(const KpciTransfer* commands, uint32_t count) {
  if (!openNode()) return false;
  // Each enable gets a new eventfd, because one that disable() has written to stays readable until
  // it is read and would still signal a stop.
  auto stop = std::make_shared<UniqueFd>(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop->valid()) {
    report(std::string("cannot make the interrupt's stop signal: ") + std::strerror(errno));
    return false;
  }
  // The driver's count at this moment, so that interrupts before the enable are not reported.
  std::ifstream event(sysfs_.deviceFolder(location_) / "uio" / uioName_ / "event");
  uint32_t total = 0;
  if (!(event >> total)) total = 0;
  baseline_ = last_ = total;
  count_ = lost_ = 0;
  commands_.assign(commands, commands + count);
  stop_ = std::move(stop);
  enabled_ = true;
  // Unmasking comes last, so an interrupt that fires at once finds the baseline and stop signal in
  // place.
  writeControl(kUnmask);
  return true;
}

void UioInterrupt::disable() {
  if (!enabled_) return;
  enabled_ = false;
  writeControl(kMask);
  const uint64_t one = 1;
  if (write(stop_->get(), &one, sizeof one) < 0) {
    report(std::string("cannot end the interrupt's waits: ") + std::strerror(errno));
  }
}

// Unsigned subtraction survives the wrap of the 32-bit count: last_ 4294967295 and total 1 give 2
// arrived. A blocked wait accounts for one of them, so lost_ grows by 1; otherwise it grows by 2.
void UioInterrupt::counted(uint32_t total, bool blocked) {
  const uint32_t arrived = total - last_;
  last_ = total;
  count_ = total - baseline_;
  lost_ += blocked && arrived > 0 ? arrived - 1 : arrived;
}

// uio_pci_generic masks the interrupt when it fires, so the next one arrives only after this
// write.
void UioInterrupt::rearm() {
  writeControl(kUnmask);
}

}  // namespace platform::linux_pci
