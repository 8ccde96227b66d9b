// Bus addresses (IOVAs) for DMA buffers behind an IOMMU: which ranges the kernel keeps for itself
// and where a new buffer goes. The card sees a buffer at its bus address; the back end chooses it
// below 4 GiB (a 32-bit PCI card reaches no higher) and outside every reserved or mapped range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::linux_pci {

// [first, last], both included, as the kernel lists reserved regions.
struct IovaRange {
  uint64_t first = 0;
  uint64_t last = 0;
};

// The ranges of an IOMMU group's reserved_regions file ("0x00000000fee00000 0x00000000feefffff
// msi" per line); lines that are not such a range are left out.
std::vector<IovaRange> parseReservedRegions(std::string_view text);

// The ranges a buffer never goes into besides those the kernel reports: the x86 interrupt
// window 0xFEE00000-0xFEEFFFFF, where a card's writes are taken as interrupt messages.
std::vector<IovaRange> alwaysReserved();

// The lowest page-aligned bus address at or above 1 MiB where `bytes` fit below 4 GiB without
// touching a range of `taken`; nullopt when there is none.
std::optional<uint64_t> chooseIova(uint64_t bytes, std::vector<IovaRange> taken);

}  // namespace platform::linux_pci
