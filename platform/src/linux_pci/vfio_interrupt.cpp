/*
 * Has VFIO signal a card's interrupt on an eventfd, as MSI or INTx. arm chooses the kind, empties
 * the eventfd and attaches it; take reads how many signals came in, and rearm unmasks the line
 * where the kind needs it. index_ holds the kind in use and feeds every request that setIrqs
 * makes, so it may change only while nothing is armed.
 */
#include "vfio_interrupt.h"

#include <linux/vfio.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "messages.h"

namespace platform::linux_pci {

namespace {

const char* kindName(uint32_t index) {
  return index == VFIO_PCI_MSI_IRQ_INDEX ? "MSI" : "INTx";
}

}  // namespace

VfioInterrupt::VfioInterrupt(std::shared_ptr<const UniqueFd> device, std::string name)
    : device_(std::move(device)), name_(std::move(name)) {}

// With the variable unset or empty, MSI is chosen if offered and INTx otherwise. A kind named
// there is binding: "msi" on a card without MSI fails and does not fall back to INTx.
std::optional<uint32_t> VfioInterrupt::chooseKind() const {
  auto offered = [this](uint32_t index) {
    vfio_irq_info info{};
    info.argsz = sizeof info;
    info.index = index;
    // A kind counts only if it has at least one interrupt and can be signalled on an eventfd.
    return ioctl(device_->get(), VFIO_DEVICE_GET_IRQ_INFO, &info) == 0 && info.count > 0 &&
           (info.flags & VFIO_IRQ_INFO_EVENTFD) != 0;
  };
  const char* forced = std::getenv(kInterruptKindEnv);
  const std::string_view wanted = forced != nullptr ? forced : "";
  uint32_t index = VFIO_PCI_INTX_IRQ_INDEX;
  if (wanted == "msi") {
    index = VFIO_PCI_MSI_IRQ_INDEX;
  } else if (wanted.empty()) {
    if (offered(VFIO_PCI_MSI_IRQ_INDEX)) index = VFIO_PCI_MSI_IRQ_INDEX;
  } else if (wanted != "intx") {
    reportOnce(std::string(kInterruptKindEnv) + "=" + forced +
               " names no kind of interrupt (use msi or intx)");
    return std::nullopt;
  }
  if (!offered(index)) {
    reportOnce("the card " + name_ + " offers no " + kindName(index) + " interrupt through VFIO");
    return std::nullopt;
  }
  return index;
}

bool VfioInterrupt::setIrqs(uint32_t flags, uint32_t count, int eventfd) {
  // vfio_irq_set ends in a data array of no fixed length, so the buffer adds room for one
  // descriptor. Without an eventfd, argsz leaves that room out.
  std::vector<uint8_t> buffer(sizeof(vfio_irq_set) + sizeof(int32_t));
  auto* set = reinterpret_cast<vfio_irq_set*>(buffer.data());
  set->argsz = static_cast<uint32_t>(eventfd >= 0 ? buffer.size() : sizeof(vfio_irq_set));
  set->flags = flags;
  set->index = index_;
  set->start = 0;
  set->count = count;
  if (eventfd >= 0) {
    const int32_t fd = eventfd;
    std::memcpy(set->data, &fd, sizeof fd);
  }
  return ioctl(device_->get(), VFIO_DEVICE_SET_IRQS, set) == 0;
}

bool VfioInterrupt::arm() {
  const std::optional<uint32_t> index = chooseKind();
  if (!index) return false;
  // Made once and reused, so the descriptor stays the same from one enable to the next.
  if (!trigger_.valid()) {
    trigger_ = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!trigger_.valid()) {
      report(std::string("cannot make the interrupt's signal: ") + std::strerror(errno));
      return false;
    }
  }
  // Must come before index_ changes, since disarm turns off the kind that index_ names, and before
  // the emptying below, so that the old setup adds no more signals.
  if (armed_) disarm();
  // Signals left from an earlier enable are not this enable's interrupts.
  uint64_t stale = 0;
  // The eventfd is non-blocking, so the loop ends with an error once the count is zero; a blocking
  // one would hang here.
  while (read(trigger_.get(), &stale, sizeof stale) > 0) {
  }
  index_ = *index;
  if (!setIrqs(VFIO_IRQ_SET_DATA_EVENTFD | VFIO_IRQ_SET_ACTION_TRIGGER, 1, trigger_.get())) {
    reportOnce("cannot have the " + std::string(kindName(index_)) + " interrupt of " + name_ +
               " signalled through VFIO: " + std::strerror(errno));
    return false;
  }
  armed_ = true;
  return true;
}

void VfioInterrupt::disarm() {
  if (!armed_) return;
  armed_ = false;
  // A count of 0 with no data detaches the eventfd and turns the whole kind off.
  if (!setIrqs(VFIO_IRQ_SET_DATA_NONE | VFIO_IRQ_SET_ACTION_TRIGGER, 0, -1)) {
    report("cannot turn off the interrupt of " + name_ + ": " + std::strerror(errno));
  }
}

Interrupt::Taken VfioInterrupt::take(uint32_t* arrived) {
  // One read returns all signals since the last one and sets the count back to zero. The 64-bit
  // count is capped at UINT32_MAX to fit the result.
  uint64_t signals = 0;
  const ssize_t got = read(trigger_.get(), &signals, sizeof signals);
  if (got == static_cast<ssize_t>(sizeof signals)) {
    *arrived = static_cast<uint32_t>(std::min<uint64_t>(signals, UINT32_MAX));
    return Taken::Arrived;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Taken::None;
  report("the interrupt signal of " + name_ +
         " failed: " + std::string(got < 0 ? std::strerror(errno) : "it closed"));
  return Taken::Failed;
}

void VfioInterrupt::rearm() {
  // VFIO masks an INTx line when it fires, so without the unmask no further interrupt would come.
  if (!armed_ || index_ != VFIO_PCI_INTX_IRQ_INDEX) return;  // a message needs no unmask
  if (!setIrqs(VFIO_IRQ_SET_DATA_NONE | VFIO_IRQ_SET_ACTION_UNMASK, 1, -1)) {
    reportOnce("cannot unmask the interrupt of " + name_ +
               " through VFIO: " + std::strerror(errno));
  }
}

}  // namespace platform::linux_pci
