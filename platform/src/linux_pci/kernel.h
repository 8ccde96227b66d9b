// A Linux back end's side of the kernel PCI driver: the twelve requests answered on the kernel's
// own interfaces, and what this process registered. Registrations, interrupt handles and DMA
// buffers are process-wide, as a kernel driver's are: the interrupt wait comes on a connection of
// its own. The back ends (sysfs and VFIO) differ only in how a card is held and reached, which
// their HeldCard says; finding cards and their resources goes through sysfs for both.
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
#include "interrupt.h"
#include "platform/kpci.h"
#include "sysfs.h"

namespace platform::linux_pci {

// What makes one Linux back end: its description in the version answer and how it holds a card
// (null unless the outcome is Held; Failed has said why).
struct BackEnd {
  const char* description;
  std::unique_ptr<HeldCard> (*hold)(const Sysfs& sysfs, const KpciLocation& location,
                                    HeldCard::Outcome* outcome);
};

class Kernel {
 public:
  explicit Kernel(BackEnd backEnd) : backEnd_(backEnd) {}

  // Each returns the request's status word; `connection` identifies the caller's connection,
  // whose registrations are undone when it closes.
  uint32_t version(KpciVersion& record);
  uint32_t scan(const Sysfs& sysfs, KpciScan& record);
  uint32_t cardInfo(const Sysfs& sysfs, KpciCardInfo& record);
  uint32_t registerCard(const Sysfs& sysfs, uint64_t connection, KpciRegistration& record);
  uint32_t unregisterCard(KpciRegistration& record);
  uint32_t configAccess(const Sysfs& sysfs, KpciConfigAccess& record);
  uint32_t transfer(KpciTransfer& record);
  uint32_t lockDma(uint64_t connection, KpciDma& record);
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
  struct LockedBuffer {
    uint64_t connection = 0;
    std::unique_ptr<DmaBuffer> buffer;
  };

  uint32_t runTransfer(KpciTransfer& record);  // with the lock held
  bool accessPorts(uint64_t port, unsigned width, bool write, uint32_t* value);
  // True when [address, address + bytes) lies in one registered memory or I/O window.
  bool reaches(bool memory, uint64_t address, uint64_t bytes) const;
  // The card that this process registered at the location, or that the connection registered.
  HeldCard* heldAt(const KpciLocation& location) const;
  HeldCard* heldBy(uint64_t connection) const;
  void unregister(Registrations::iterator it);
  // The wait's end once `arrived` more interrupts were taken, or once the interrupt stopped.
  uint32_t finishWait(Interrupt& interrupt, KpciInterrupt& record, const uint32_t* arrived,
                      bool blocked);

  const BackEnd backEnd_;
  std::mutex mutex_;
  Registrations registrations_;                                // by registration handle
  std::map<uint32_t, std::shared_ptr<Interrupt>> interrupts_;  // by interrupt handle
  std::map<uint32_t, LockedBuffer> dmaBuffers_;                // by DMA handle
  uint32_t nextHandle_ = 1;
};

}  // namespace platform::linux_pci
