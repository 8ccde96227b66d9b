// DMA buffers: the driver allocates a page-aligned, zeroed buffer and describes it by pages with
// made-up bus addresses (no device of the simulated machine masters the bus).
#include <cstdlib>
#include <cstring>

#include "kpci_kernel.h"

namespace sim {

namespace {

constexpr uint32_t kPageSize = 4096;
constexpr uint64_t kDmaBusBase = 0x100000000ull;
constexpr uint64_t kDmaBusSpan = 0x1000000ull;  // per handle: more than 171 pages

}  // namespace

uint32_t KpciKernel::lockDma(uint64_t connection, KpciDma& record) {
  record.handle = 0;
  const uint64_t pages = (static_cast<uint64_t>(record.bytes) + kPageSize - 1) / kPageSize;
  if (record.options != 1 || record.user_address != 0 || record.bytes == 0 ||
      pages > KPCI_MAX_DMA_PAGES) {
    return KPCI_STATUS_FAILED;  // only driver-allocated buffers of at most 171 pages
  }
  auto buffer = std::make_unique<DmaBuffer>();
  buffer->connection = connection;
  buffer->memory = static_cast<uint8_t*>(std::aligned_alloc(kPageSize, pages * kPageSize));
  if (buffer->memory == nullptr) return KPCI_STATUS_FAILED;
  std::memset(buffer->memory, 0, pages * kPageSize);

  const uint32_t handle = nextHandle_++;
  record.user_address = reinterpret_cast<uintptr_t>(buffer->memory);
  record.page_count = static_cast<uint32_t>(pages);
  std::memset(record.pages, 0, sizeof record.pages);
  for (uint32_t i = 0; i < pages; ++i) {
    record.pages[i].physical = kDmaBusBase + kDmaBusSpan * handle + uint64_t{kPageSize} * i;
    record.pages[i].length = std::min(kPageSize, record.bytes - i * kPageSize);
  }
  record.handle = handle;
  dmaBuffers_[handle] = std::move(buffer);
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::unlockDma(KpciDma& record) {
  auto it = dmaBuffers_.find(record.handle);
  if (it == dmaBuffers_.end() ||
      reinterpret_cast<uintptr_t>(it->second->memory) != record.user_address) {
    return KPCI_STATUS_NOT_FOUND;
  }
  dmaBuffers_.erase(it);
  return KPCI_STATUS_SUCCESS;
}

}  // namespace sim
