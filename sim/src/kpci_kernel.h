// The kernel-side state of the simulated kernel PCI driver for one machine, and the handling of
// its twelve requests. Every entry point expects the machine's mutex to be held by the caller,
// except waitInterrupt, which takes it itself and releases it while it blocks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "card_lock.h"
#include "platform/kpci.h"
#include "sim/card.h"

namespace sim {

class Machine;

class KpciKernel {
 public:
  explicit KpciKernel(Machine& machine);
  ~KpciKernel();
  KpciKernel(const KpciKernel&) = delete;
  KpciKernel& operator=(const KpciKernel&) = delete;

  // Each returns the request's status word. `connection` identifies the caller's connection:
  // what it registered and locked is undone when it closes.
  uint32_t version(KpciVersion& record);
  uint32_t scan(KpciScan& record);
  uint32_t cardInfo(KpciCardInfo& record);
  uint32_t registerCard(uint64_t connection, KpciRegistration& record);
  uint32_t unregisterCard(KpciRegistration& record);
  uint32_t configAccess(KpciConfigAccess& record);
  uint32_t transfer(KpciTransfer& record);
  uint32_t lockDma(uint64_t connection, KpciDma& record);
  uint32_t unlockDma(KpciDma& record);
  uint32_t enableInterrupt(KpciInterrupt& record);
  uint32_t disableInterrupt(KpciInterrupt& record);
  uint32_t waitInterrupt(KpciInterrupt& record);  // takes the machine's mutex itself

  void connectionClosed(uint64_t connection);
  // A card raised its interrupt: run the enabled interrupts' commands and wake their waiters.
  void interruptRaised(Card& card);
  // A card leaves the machine: forget its kernel addresses.
  void cardRemoved(const Card& card);
  bool isRegistered(const Card& card) const;

 private:
  struct Registration {
    uint64_t connection = 0;
    Card* card = nullptr;
    std::unique_ptr<CardLock> lock;
    std::vector<uint32_t> interruptHandles;
  };
  struct Interrupt {
    Card* card = nullptr;
    bool enabled = false;
    std::vector<KpciTransfer> commands;
    uint32_t count = 0;     // interrupts while enabled
    uint32_t lost = 0;      // of those, the ones that found no waiter
    uint32_t reported = 0;  // count as the last wait returned it
    int waiters = 0;
  };
  struct DmaBuffer {
    uint64_t connection = 0;
    uint8_t* memory = nullptr;
    ~DmaBuffer();
  };
  struct Window {
    Card* card;
    size_t resource;
  };

  uint64_t kernelAddress(Card& card, size_t resource);
  // The card resource and offset behind `bytes` bytes at an address; false when none holds them.
  bool resolve(uint32_t command, uint64_t address, uint32_t bytes, Window* window,
               uint32_t* offset) const;
  uint32_t runTransfer(KpciTransfer& command);
  void unregister(std::map<uint32_t, std::unique_ptr<Registration>>::iterator it);
  std::unique_ptr<CardLock> lockCard(const Card& card);

  Machine& machine_;
  std::condition_variable_any interruptEvent_;
  std::map<uint64_t, Window> kernelWindows_;  // kernel base address -> resource
  std::map<uint32_t, std::unique_ptr<Registration>> registrations_;  // by registration handle
  std::map<uint32_t, std::shared_ptr<Interrupt>> interrupts_;        // by interrupt handle
  std::map<uint32_t, std::unique_ptr<DmaBuffer>> dmaBuffers_;        // by DMA handle
  InProcessLocks inProcessLocks_;
  uint64_t nextKernelWindow_ = 0;
  uint32_t nextHandle_ = 1;
  bool inInterrupt_ = false;
};

}  // namespace sim
