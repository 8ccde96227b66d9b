// A card's interrupt through VFIO: the kernel signals each one on an eventfd (its counter is the
// number of interrupts since the last read). The card's line (INTx) is masked by the kernel when
// it fires and unmasked through VFIO once the commands quieted the card; a message interrupt
// (MSI) needs neither. MSI is used when the card offers it, the line otherwise;
// BELLMOR_PCI_INTERRUPT=msi or intx chooses one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interrupt.h"
#include "unique_fd.h"

namespace platform::linux_pci {

inline constexpr char kInterruptKindEnv[] = "BELLMOR_PCI_INTERRUPT";

class VfioInterrupt final : public Interrupt {
 public:
  // `device` is the card's VFIO device, `name` the card's name in messages.
  VfioInterrupt(std::shared_ptr<const UniqueFd> device, std::string name);

  int signal() const override { return trigger_.get(); }
  Taken take(uint32_t* arrived) override;
  void rearm() override;

 private:
  bool arm() override;
  void disarm() override;
  // The interrupt to use (a VFIO_PCI_*_IRQ_INDEX); nullopt after saying why.
  std::optional<uint32_t> chooseKind() const;
  // One VFIO_DEVICE_SET_IRQS for the chosen interrupt; `eventfd` -1 for none.
  bool setIrqs(uint32_t flags, uint32_t count, int eventfd);

  std::shared_ptr<const UniqueFd> device_;
  std::string name_;
  UniqueFd trigger_;
  uint32_t index_ = 0;
  bool armed_ = false;
};

}  // namespace platform::linux_pci
