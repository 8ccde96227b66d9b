// A simulated PCI card: configuration space, resources with their behaviour, interrupt and
// persistence hooks.
#include "sim/card.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "connection.h"
#include "platform/c_boundary.h"
#include "platform/mmio.h"

namespace sim {

namespace {

constexpr size_t kPageSize = 4096;

// Assembles the word little-endian whatever the host's byte order. The mask aligns the offset and
// wraps it within 256 bytes: 0x3E reads the word at 0x3C, and 0x104 the one at 0x04.
uint32_t configWord(const uint8_t* bytes, uint32_t offset) {
  offset &= 0xFC;
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void setConfigWord(uint8_t* bytes, uint32_t offset, uint32_t value) {
  offset &= 0xFC;
  for (unsigned i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Works byte by byte so that an access across the end keeps its valid part: four bytes read at
// length_ - 2 give two real low bytes and zeros above. The width must not exceed 4, or the shift
// would leave the 32-bit value.
uint32_t MemoryRegion::read(uint32_t offset, unsigned width) {
  uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) {
    if (offset + i < length_) value |= static_cast<uint32_t>(memory_[offset + i]) << (8 * i);
  }
  return value;
}

// Bytes that fall past the end are dropped, while those before it are still stored.
void MemoryRegion::write(uint32_t offset, unsigned width, uint32_t value) {
  for (unsigned i = 0; i < width; ++i) {
    if (offset + i < length_) memory_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// The storage and behaviour of one resource. A memory resource's buffer is trapped so that
// platform mmio accesses reach the current region.
struct Card::ResourceSlot {
  // The card that owns this slot; the traps take its access lock.
  const Card* card = nullptr;
  uint8_t* buffer = nullptr;  // memory resources only: whole zeroed pages of their own
  size_t bufferBytes = 0;
  std::vector<uint8_t> ports;  // I/O resources only
  std::shared_ptr<Region> region;
  bool trapped = false;

  // The trap goes before the pages do, otherwise it would still cover addresses that a later
  // mapping may be given.
  ~ResourceSlot() {
    if (trapped) platform_mmio_untrap(reinterpret_cast<uintptr_t>(buffer));
    if (buffer != nullptr) munmap(buffer, bufferBytes);
  }

  // Anonymous pages read as zero and are only backed when first touched: a card's large apertures
  // cost nothing until used.
  void allocateBuffer(uint32_t length) {
    // Rounds up to whole pages and to at least one, since mmap refuses a zero length: 0 and 1 give
    // 4096 bytes, 4097 gives 8192.
    bufferBytes = (std::max<size_t>(length, 1) + kPageSize - 1) / kPageSize * kPageSize;
    void* pages =
        mmap(nullptr, bufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    buffer = static_cast<uint8_t*>(pages);
  }

  // Called from the mmio layer's C code: a region that fails reads as all ones, as a PCI read
  // that no device answers, and drops the write.
  static uint32_t trapRead(void* context, uintptr_t offset, unsigned width) {
    // The region is looked up under the card's lock at each access, not bound when the trap is
    // set, so one installed by setRegion serves the next access.
    return platform::contain(kDriverLibrary, "a mapped read", 0xFFFFFFFFu, [&] {
      const auto* slot = static_cast<ResourceSlot*>(context);
      const auto lock = slot->card->lockAccess();
      return slot->region->read(static_cast<uint32_t>(offset), width);
    });
  }
  static void trapWrite(void* context, uintptr_t offset, unsigned width, uint32_t value) {
    platform::contain(kDriverLibrary, "a mapped write", [&] {
      const auto* slot = static_cast<ResourceSlot*>(context);
      const auto lock = slot->card->lockAccess();
      slot->region->write(static_cast<uint32_t>(offset), width, value);
    });
  }
};

Card::Card(uint32_t vendorId, uint32_t deviceId, PciLocation location)
    : vendorId_(vendorId), deviceId_(deviceId), location_(location) {
  // The first configuration word holds the device id in its high half and the vendor id in its low
  // half.
  setConfig32(0x00, (deviceId << 16) | (vendorId & 0xFFFF));
}

Card::~Card() = default;

// The card's own way in: it ignores the writable mask, which only writeConfig32 applies.
void Card::setConfig32(uint32_t offset, uint32_t value) {
  setConfigWord(config_, offset, value);
}

void Card::setConfigWritable32(uint32_t offset, uint32_t writableMask) {
  setConfigWord(configWritable_, offset, writableMask);
}

uint32_t Card::readConfig32(uint32_t offset) {
  return configWord(config_, offset);
}

// Only bits set in the mask change. With mask 0xFFFF0000, writing 0xABCDEF01 over 0x12345678
// leaves 0xABCD5678. A word whose mask is zero ignores the write.
void Card::writeConfig32(uint32_t offset, uint32_t value) {
  const uint32_t writable = configWord(configWritable_, offset);
  setConfigWord(config_, offset, (configWord(config_, offset) & ~writable) | (value & writable));
}

// The slot is completed before it joins the card, so when mapping or trapping throws, its
// destructor frees what it had and no resource is added.
size_t Card::addResource(const Resource& resource) {
  auto slot = std::make_unique<ResourceSlot>();
  slot->card = this;
  if (resource.kind == ResourceKind::Memory) {
    slot->allocateBuffer(resource.length);
    slot->region = std::make_shared<MemoryRegion>(slot->buffer, resource.length);
    if (resource.length != 0) {
      // The trap keeps the slot's heap address, which stays the same when the owning pointer moves
      // into slots_.
      const PlatformMmioRegion trap{slot.get(), ResourceSlot::trapRead, ResourceSlot::trapWrite};
      if (!platform_mmio_trap(reinterpret_cast<uintptr_t>(slot->buffer), resource.length, &trap)) {
        throw std::runtime_error("sim: cannot trap a card's memory resource");
      }
      // Set only once the trap is in place, so the destructor does not remove one that was
      // refused.
      slot->trapped = true;
    }
  } else if (resource.kind == ResourceKind::Io) {
    slot->ports.assign(resource.length, 0);
    slot->region = std::make_shared<MemoryRegion>(slot->ports.data(), resource.length);
  }
  // A resource of another kind gets a slot without a region, which keeps both vectors in step
  // under one index.
  resources_.push_back(resource);
  slots_.push_back(std::move(slot));
  return resources_.size() - 1;
}

// Null for I/O resources too, as their bytes live in ports.
uint8_t* Card::memory(size_t index) const {
  return index < slots_.size() ? slots_[index]->buffer : nullptr;
}

Region& Card::region(size_t index) const {
  if (index >= slots_.size() || !slots_[index]->region) {
    throw std::out_of_range("sim: resource has no region");
  }
  return *slots_[index]->region;
}

// Replaces a region but cannot add or remove one: a null region, or a resource that has none,
// throws. The traps therefore find a region on every access.
void Card::setRegion(size_t index, std::shared_ptr<Region> region) {
  if (index >= slots_.size() || !slots_[index]->region || !region) {
    throw std::out_of_range("sim: resource has no region");
  }
  slots_[index]->region = std::move(region);
}

void Card::setInterruptSink(std::function<void()> sink) {
  interruptSink_ = std::move(sink);
}

void Card::raiseInterrupt() {
  if (interruptSink_) interruptSink_();
}

void Card::setPersistSink(std::function<void()> sink) {
  persistSink_ = std::move(sink);
}

void Card::persist() {
  if (persistSink_) persistSink_();
}

}  // namespace sim
