/*
 * Keeps an interrupt's enabled state, command copy and counts around a subclass's arming and
 * disarming. Each enable makes a new stop descriptor, which disable signals.
 */
#include "interrupt.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "messages.h"

namespace platform::linux_pci {

bool Interrupt::enable(const KpciTransfer* commands, uint32_t count) {
  auto stop = std::make_shared<UniqueFd>(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop->valid()) {
    report(std::string("cannot make the interrupt's stop signal: ") + std::strerror(errno));
    return false;
  }
  // Until arming succeeds, the previous state stays untouched.
  if (!arm()) return false;
  count_ = lost_ = 0;
  commands_.assign(commands, commands + count);
  stop_ = std::move(stop);
  enabled_ = true;
  return true;
}

void Interrupt::disable() {
  if (!enabled_) return;
  enabled_ = false;
  disarm();
  const uint64_t one = 1;
  // Nothing here reads the descriptor back, so it stays readable for later polls too.
  if (write(stop_->get(), &one, sizeof one) < 0) {
    report(std::string("cannot end the interrupt's waits: ") + std::strerror(errno));
  }
}

void Interrupt::counted(uint32_t arrived, bool blocked) {
  count_ += arrived;
  // Three arrivals add 2 to the lost count after blocking, 3 otherwise.
  lost_ += blocked && arrived > 0 ? arrived - 1 : arrived;
}

}  // namespace platform::linux_pci
