/*
 * Delivers a card's interrupts by reading the event count from a user-space I/O node and switching
 * the line on and off in the card's command register. arm opens both files once, notes the count
 * and unmasks; take turns each new count into a number of arrivals, and rearm unmasks again for
 * the next one. The last count seen and the mask found at first are the state that links these
 * calls.
 */
#include "uio_interrupt.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "config_file.h"
#include "messages.h"

namespace platform::linux_pci {

UioInterrupt::UioInterrupt(Sysfs sysfs, KpciLocation location)
    : sysfs_(std::move(sysfs)), location_(location) {}

bool UioInterrupt::openFiles() {
  // node_ is assigned only after both files have opened, so a valid node means config_ is usable
  // too, and a failed attempt leaves the members as they were for the next try.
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
  UniqueFd config = openConfig(sysfs_.deviceFolder(location_) / "config", O_RDWR);
  if (!config.valid()) return false;
  const std::filesystem::path path = sysfs_.deviceNode(*uio);
  // O_NOCTTY: a test tree may stand in a terminal for the device.
  UniqueFd node(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!node.valid()) {
    reportOnce(openProblem(path, "reading", errno));
    return false;
  }
  uioName_ = *uio;
  node_ = std::move(node);
  config_ = std::move(config);
  return true;
}

void UioInterrupt::mask(bool masked) {
  if (!setInterruptDisabled(config_.get(), masked)) {
    reportOnce("cannot " + std::string(masked ? "mask" : "unmask") + " the interrupt of " +
               deviceName(location_) + " in its command register: " + std::strerror(errno));
  }
}

bool UioInterrupt::arm() {
  if (!openFiles()) return false;
  // Must be read before the unmask below changes the bit. Later enables keep the first answer,
  // since by then the bit shows this object's own doing.
  if (!foundMasked_) foundMasked_ = interruptDisabled(config_.get());
  // The driver's count at this moment, so that interrupts before the enable are not reported.
  last_ = sysfs_.uioEvents(location_, uioName_);
  mask(false);
  return true;
}

void UioInterrupt::disarm() {
  mask(true);
}

void UioInterrupt::release() {
  disable();
  // Comes after disable() so that the state found at first has the last word. If no enable got as
  // far as reading it, the register is left alone.
  if (foundMasked_) mask(*foundMasked_);
}

Interrupt::Taken UioInterrupt::take(uint32_t* arrived) {
  // The node gives a running total, so the arrivals are the difference from last_. Unsigned
  // subtraction survives the wrap: from 0xFFFFFFFF to 1 gives 2.
  uint32_t total = 0;
  const ssize_t got = read(node_.get(), &total, sizeof total);
  if (got == static_cast<ssize_t>(sizeof total)) {
    *arrived = total - last_;
    last_ = total;
    return Taken::Arrived;
  }
  // The node is open non-blocking, so EAGAIN only means that the count has not moved.
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Taken::None;
  report("the card's user-space I/O device failed: " +
         std::string(got < 0 ? std::strerror(errno) : "it closed"));
  return Taken::Failed;
}

void UioInterrupt::rearm() {
  mask(false);
}

}  // namespace platform::linux_pci
