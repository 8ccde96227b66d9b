// The Linux back end's side of the kernel PCI driver: the twelve requests answered on the
// kernel's own interfaces, and what this process registered. Registrations and interrupt handles
// are process-wide, as a kernel driver's are: the interrupt wait comes on a connection of its own.
//
// Memory windows are reached through their mappings: a registered memory item's kernel-mode
// address is its user-mode address, so transfers (blocks, interrupt commands) and the program's
// own accesses meet the same bytes. Transfers reach only windows that this process registered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "held_card.h"
#include "platform/kpci.h"
#include "sysfs.h"
#include "uio_interrupt.h"

namespace platform::linux_pci {

class Kernel {
 public:
  static Kernel& instance();

  // Each returns the request's status word; `connection` identifies the caller's connection,
  // whose registrations are undone when it closes.
  uint32_t version(KpciVersion& record);
  uint32_t scan(const Sysfs& sysfs, KpciScan& record);
  uint32_t cardInfo(const Sysfs& sysfs, KpciCardInfo& record);
  uint32_t registerCard(const Sysfs& sysfs, uint64_t connection, KpciRegistration& record);
  uint32_t unregisterCard(KpciRegistration& record);
  uint32_t configAccess(const Sysfs& sysfs, KpciConfigAccess& record);
  uint32_t transfer(KpciTransfer& record);
  uint32_t lockDma(KpciDma& record);
  uint32_t unlockDma(KpciDma& record);
  uint32_t enableInterrupt(KpciInterrupt& record);
  uint32_t disableInterrupt(KpciInterrupt& record);
  uint32_t waitInterrupt(KpciInterrupt& record);  // blocks without holding the lock

  void connectionClosed(uint64_t connection);

 private:
  struct Registration {
    uint64_t connection = 0;
    KpciLocation location{};
    std::unique_ptr<HeldCard> card;
    std::vector<uint32_t> interruptHandles;
  };
  using Registrations = std::map<uint32_t, Registration>;

  Kernel() = default;
  uint32_t runTransfer(KpciTransfer& record);  // with the lock held
  bool accessPorts(uint64_t port, unsigned width, bool write, uint32_t* value);
  // True when [address, address + bytes) lies in one registered memory or I/O window.
  bool reaches(bool memory, uint64_t address, uint64_t bytes) const;
  void unregister(Registrations::iterator it);
  // The wait's end once the driver counted `total`, or once the interrupt stopped.
  uint32_t finishWait(UioInterrupt& interrupt, KpciInterrupt& record, const uint32_t* total,
                      bool blocked);

  std::mutex mutex_;
  Registrations registrations_;                                   // by registration handle
  std::map<uint32_t, std::shared_ptr<UioInterrupt>> interrupts_;  // by interrupt handle
  uint32_t nextHandle_ = 1;
};

}  // namespace platform::linux_pci
