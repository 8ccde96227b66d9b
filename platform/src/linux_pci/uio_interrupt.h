// A card's interrupt through the kernel's generic user-space I/O driver for PCI (uio_pci_generic).
// That driver masks the card's interrupt line when it fires, by setting the Interrupt Disable bit
// of the card's command register, and counts it; reading its device node (/dev/uioN) blocks until
// the count moves and returns it. The driver leaves unmasking to the program, through the
// configuration space: clearing that bit in the card's config file (the node takes no writes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "interrupt.h"
#include "platform/kpci.h"
#include "sysfs.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class UioInterrupt final : public Interrupt {
 public:
  UioInterrupt(Sysfs sysfs, KpciLocation location);

  int signal() const override { return node_.get(); }
  Taken take(uint32_t* arrived) override;
  void rearm() override;
  // Leaves the line masked or not as the first enable found it.
  void release() override;

 private:
  // Opens the card's user-space I/O device and config file (once) and unmasks its line; false
  // after saying why (the card is not bound to uio_pci_generic, or a file cannot be opened).
  bool arm() override;
  void disarm() override;
  bool openFiles();
  void mask(bool masked);

  Sysfs sysfs_;
  KpciLocation location_;
  std::string uioName_;
  UniqueFd node_;
  UniqueFd config_;
  std::optional<bool> foundMasked_;  // the line's mask when the first enable came
  uint32_t last_ = 0;                // the driver's count as the last wait read it
};

}  // namespace platform::linux_pci
