// An IOMMU group opened through VFIO, with the container that gives its cards their own DMA
// address space. The kernel lets one process at a time open a group (a second open fails with
// EBUSY), which carries the busy rule across processes; in this process a group is opened once
// and shared by its held cards and by the DMA buffers mapped for them, so a buffer stays
// mapped until it is unlocked even when its card was let go of first.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "held_card.h"
#include "iova.h"
#include "sysfs.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class VfioGroup {
 public:
  // The group `number` as this process has it open, opened now if it is not; null after saying
  // why (*outcome HeldElsewhere when another process has it).
  static std::shared_ptr<VfioGroup> open(const Sysfs& sysfs, unsigned number,
                                         HeldCard::Outcome* outcome);
  ~VfioGroup();
  VfioGroup(const VfioGroup&) = delete;
  VfioGroup& operator=(const VfioGroup&) = delete;

  int fd() const { return group_.get(); }
  // Maps the page-aligned [address, address + bytes) of this process for the group's cards to
  // read and write, at a bus address below 4 GiB outside the reserved ranges; that address, or
  // nullopt after saying why.
  std::optional<uint64_t> mapDma(void* address, uint64_t bytes);
  void unmapDma(uint64_t busAddress, uint64_t bytes);

 private:
  VfioGroup(UniqueFd container, UniqueFd group, std::vector<IovaRange> reserved);

  UniqueFd container_;
  UniqueFd group_;
  std::mutex mutex_;
  std::vector<IovaRange> taken_;  // reserved by the kernel or mapped here
};

}  // namespace platform::linux_pci
