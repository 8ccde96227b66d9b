// A card's interrupt through the kernel's generic user-space I/O driver for PCI (uio_pci_generic).
// That driver masks the card's interrupt line when it fires, by setting the Interrupt Disable bit
// of the card's command register, and counts it; reading its device node (/dev/uioN) blocks until
// the count moves and returns it. The driver leaves unmasking to the program, through the
// configuration space: clearing that bit in the card's config file (the node takes no writes).
// The commands that a kernel driver would run at the interrupt run here when a wait wakes, before
// the line is unmasked again, so the card is quiet until then.
//
// Every member is guarded by the kernel's lock, except that a wait polls the descriptors it took
// under the lock without holding it; a disable ends such a wait through the stop descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kpci.h"
#include "sysfs.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class UioInterrupt {
 public:
  UioInterrupt(Sysfs sysfs, KpciLocation location);

  // Opens the card's user-space I/O device and config file (once) and unmasks its line; false
  // after saying why (the card is not bound to uio_pci_generic, or a file cannot be opened).
  bool enable(const KpciTransfer* commands, uint32_t count);
  // Masks the line and ends the waits in progress.
  void disable();
  // Disables, and leaves the line masked or not as the first enable found it: the end of the
  // registration.
  void release();
  bool enabled() const { return enabled_; }

  // What a wait blocks on: the device node and this enable's stop descriptor (readable once the
  // interrupt was disabled).
  int node() const { return node_.get(); }
  std::shared_ptr<UniqueFd> stopSignal() const { return stop_; }

  // A wait read the driver's count `total`; `blocked` tells whether it had to block for it (if
  // not, every interrupt since the last wait came while no one waited: lost).
  void counted(uint32_t total, bool blocked);
  // Unmasks the line after the commands ran.
  void rearm();

  std::vector<KpciTransfer>& commands() { return commands_; }
  uint32_t count() const { return count_; }
  uint32_t lost() const { return lost_; }

 private:
  bool openFiles();
  void mask(bool masked);

  Sysfs sysfs_;
  KpciLocation location_;
  std::string uioName_;
  UniqueFd node_;
  UniqueFd config_;
  std::optional<bool> foundMasked_;  // the line's mask when the first enable came
  std::shared_ptr<UniqueFd> stop_;
  std::vector<KpciTransfer> commands_;
  bool enabled_ = false;
  uint32_t baseline_ = 0;  // the driver's count when the interrupt was enabled
  uint32_t last_ = 0;      // the driver's count as the last wait read it
  uint32_t count_ = 0;     // interrupts since enable
  uint32_t lost_ = 0;      // of those, the ones that came while no wait was blocked
};

}  // namespace platform::linux_pci
