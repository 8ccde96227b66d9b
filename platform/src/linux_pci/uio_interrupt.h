// A card's interrupt through the kernel's generic user-space I/O driver for PCI (uio_pci_generic).
// That driver masks the card's interrupt line when it fires and counts it; reading its device
// node (/dev/uioN) blocks until the count moves and returns it, and writing 1 or 0 unmasks or
// masks the line.
#pragma once

#include <cstdint>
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

 private:
  // Opens the card's user-space I/O device (once) and unmasks its line; false after saying why
  // (the card is not bound to uio_pci_generic, or its device node cannot be opened).
  bool arm() override;
  void disarm() override;
  bool openNode();
  void writeControl(uint32_t value);

  Sysfs sysfs_;
  KpciLocation location_;
  std::string uioName_;
  UniqueFd node_;
  uint32_t last_ = 0;  // the driver's count as the last wait read it
};

}  // namespace platform::linux_pci
