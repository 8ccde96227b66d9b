// A card's interrupt as the Linux back ends wait for it, whichever kernel interface signals it
// (the generic user-space I/O driver or VFIO). The kernel masks the card's interrupt when it
// fires; the commands that a kernel driver would run at the interrupt run here when a wait wakes,
// before the interrupt is re-armed, so the card is quiet until then.
//
// Every member is guarded by the back end's lock, except that a wait polls the descriptors it took
// under the lock without holding it; a disable ends such a wait through the stop descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kpci.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class Interrupt {
 public:
  enum class Taken { Arrived, None, Failed };

  virtual ~Interrupt() = default;

  // Arms the card's interrupt with the commands to run at each one; false after saying why.
  bool enable(const KpciTransfer* commands, uint32_t count);
  // Disarms it and ends the waits in progress.
  void disable();
  // The end of the registration: disables, and leaves the card's interrupt as the back end found
  // it.
  virtual void release() { disable(); }
  bool enabled() const { return enabled_; }

  // What a wait blocks on: the kernel's signal (readable when interrupts arrived; -1 while the
  // interrupt was never armed) and this enable's stop descriptor (readable once disabled).
  virtual int signal() const = 0;
  std::shared_ptr<UniqueFd> stopSignal() const { return stop_; }
  // Reads how many interrupts arrived since the last read: None when another wait took them,
  // Failed after saying why.
  virtual Taken take(uint32_t* arrived) = 0;
  // A wait took `arrived` interrupts; `blocked` tells whether it had to block for them (if not,
  // every one came while no wait was blocked: lost; else all but the one that woke it).
  void counted(uint32_t arrived, bool blocked);
  // Lets the card interrupt again after the commands ran.
  virtual void rearm() = 0;

  std::vector<KpciTransfer>& commands() { return commands_; }
  uint32_t count() const { return count_; }
  uint32_t lost() const { return lost_; }

 protected:
  // Makes the kernel signal the card's interrupts from now on; false after saying why.
  virtual bool arm() = 0;
  virtual void disarm() = 0;

 private:
  std::shared_ptr<UniqueFd> stop_;
  std::vector<KpciTransfer> commands_;
  bool enabled_ = false;
  uint32_t count_ = 0;  // interrupts since enable
  uint32_t lost_ = 0;   // of those, the ones that came while no wait was blocked
};

}  // namespace platform::linux_pci
