// A card held through VFIO (the card bound to vfio-pci, its IOMMU group's device node open):
// the whole configuration space, the memory windows mapped from the device (a window that VFIO
// will not map is reached through a trapped window instead), the I/O windows as reads and writes
// of the device, the interrupt signalled on an eventfd, and DMA buffers mapped through the IOMMU.
// Holding the card sets Bus Master in its command register, which vfio-pci leaves clear: without
// it the card's DMA and message interrupts go nowhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "held_card.h"
#include "sysfs.h"
#include "trapped_window.h"
#include "unique_fd.h"
#include "vfio_group.h"

namespace platform::linux_pci {

class VfioCard final : public HeldCard {
 public:
  // Null unless the outcome is Held; Failed has said why on standard error.
  static std::unique_ptr<HeldCard> hold(const Sysfs& sysfs, const KpciLocation& location,
                                        Outcome* outcome);

  std::optional<uintptr_t> mapMemory(const BaseRegister& bar) override;
  bool openPorts(const BaseRegister& bar) override;
  uint32_t readConfig(uint32_t offset, void* buffer) override;
  uint32_t writeConfig(uint32_t offset, const void* buffer) override;
  std::shared_ptr<Interrupt> makeInterrupt() override;
  std::unique_ptr<DmaBuffer> lockDma(uint32_t bytes) override;

 private:
  // Where one of the device's regions lies in its file.
  struct Region {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
  };
  class Claim;

  VfioCard(std::string name, std::shared_ptr<Claim> claim, std::shared_ptr<VfioGroup> group,
           std::shared_ptr<const UniqueFd> device);
  std::optional<Region> region(uint32_t index) const;
  std::optional<uintptr_t> trapWindow(const Region& region, const BaseRegister& bar);
  bool setBusMaster();

  std::string name_;
  std::shared_ptr<Claim> claim_;
  std::shared_ptr<VfioGroup> group_;
  std::shared_ptr<const UniqueFd> device_;
  Region config_;
  std::vector<std::unique_ptr<TrappedWindow>> traps_;
};

}  // namespace platform::linux_pci
