// A card held through sysfs: the hold is an flock on the card's config file, opened for reading
// and writing (another registration, in this process or another, finds it taken, and only a user
// who may change the card's configuration can take it); the memory windows are mapped from their
// resourceN files, the I/O windows are reads and writes of theirs, and the interrupt comes
// through uio_pci_generic. DMA is refused: sysfs and uio give the card no safe buffer.
#pragma once

#include <memory>
#include <vector>

#include "held_card.h"
#include "sysfs.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class SysfsCard final : public HeldCard {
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
  SysfsCard(const Sysfs& sysfs, const KpciLocation& location, UniqueFd config);
  // The register's file opened for reading and writing, checked to cover its length.
  UniqueFd openResource(const BaseRegister& bar) const;

  Sysfs sysfs_;
  KpciLocation location_;
  std::filesystem::path folder_;
  UniqueFd config_;  // carries the flock
  std::vector<UniqueFd> portFiles_;
};

}  // namespace platform::linux_pci
