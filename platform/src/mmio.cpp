// Mapped device memory. Trapped regions live in an immutable, sorted snapshot that accesses read
// through one atomic pointer, so the common path takes no lock: the I2C bus is bit-banged through
// thousands of these accesses. Trap and untrap (rare) publish a new snapshot; replaced snapshots
// are kept until the process ends, since an access on another thread may still be reading one.
// Accesses come in long runs on one window, so a lookup first tries the trap that answered the
// previous one and searches only when that misses.
#include "platform/mmio.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/c_boundary.h"

namespace {

struct Trap {
  uintptr_t base;
  size_t length;
  PlatformMmioRegion region;
};

bool contains(const Trap& trap, uintptr_t address) {
  return address - trap.base < trap.length;  // unsigned: an address below the base wraps high
}

struct Snapshot {
  std::vector<Trap> traps;  // sorted by base, ranges disjoint
  // The trap of the latest hit, one of `traps`. Any thread may replace it; a stale one only
  // costs a search.
  mutable std::atomic<const Trap*> lastHit{nullptr};
};

// The snapshot that accesses read. Constant-initialised, so reading it needs no guard.
std::atomic<const Snapshot*> currentSnapshot{nullptr};

// What trap and untrap need. Never destroyed: cards untrap their memory from static destructors
// of other libraries.
struct Publisher {
  std::mutex writers;
  std::vector<std::unique_ptr<const Snapshot>> snapshots;  // every snapshot ever published
};

Publisher& publisher() {
  static Publisher* instance = new Publisher;
  return *instance;
}

void publish(Publisher& p, std::vector<Trap> next) {
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->traps = std::move(next);
  p.snapshots.push_back(std::move(snapshot));
  currentSnapshot.store(p.snapshots.back().get(), std::memory_order_release);
}

const Trap* searchTrap(const Snapshot& snapshot, uintptr_t address) {
  const std::vector<Trap>& all = snapshot.traps;
  auto after = std::upper_bound(all.begin(), all.end(), address,
                                [](uintptr_t a, const Trap& trap) { return a < trap.base; });
  if (after == all.begin() || !contains(*(after - 1), address)) return nullptr;
  const Trap* found = &*(after - 1);
  snapshot.lastHit.store(found, std::memory_order_relaxed);
  return found;
}

const Trap* findTrap(uintptr_t address) {
  const Snapshot* snapshot = currentSnapshot.load(std::memory_order_acquire);
  if (snapshot == nullptr) return nullptr;
  const Trap* last = snapshot->lastHit.load(std::memory_order_relaxed);
  if (last != nullptr && contains(*last, address)) return last;
  return searchTrap(*snapshot, address);
}

// Untrapped memory: one volatile access when aligned; otherwise volatile bytes, little-endian,
// since the caller may address any byte of a window.
template <typename T>
T loadVolatile(uintptr_t address) {
  if (address % sizeof(T) == 0) return *reinterpret_cast<volatile const T*>(address);
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<T>(static_cast<T>(*reinterpret_cast<volatile const uint8_t*>(address + i))
                            << (8 * i));
  }
  return value;
}

template <typename T>
void storeVolatile(uintptr_t address, T value) {
  if (address % sizeof(T) == 0) {
    *reinterpret_cast<volatile T*>(address) = value;
    return;
  }
  for (size_t i = 0; i < sizeof(T); ++i) {
    *reinterpret_cast<volatile uint8_t*>(address + i) = static_cast<uint8_t>(value >> (8 * i));
  }
}

template <typename T>
T readAt(uintptr_t address) {
  if (const Trap* trap = findTrap(address)) {
    return static_cast<T>(trap->region.read(trap->region.context, address - trap->base, sizeof(T)));
  }
  return loadVolatile<T>(address);
}

template <typename T>
void writeAt(uintptr_t address, T value) {
  if (const Trap* trap = findTrap(address)) {
    trap->region.write(trap->region.context, address - trap->base, sizeof(T), value);
    return;
  }
  storeVolatile<T>(address, value);
}

}  // namespace

extern "C" {

uint8_t platform_mmio_read8(uintptr_t address) {
  return readAt<uint8_t>(address);
}
uint16_t platform_mmio_read16(uintptr_t address) {
  return readAt<uint16_t>(address);
}
uint32_t platform_mmio_read32(uintptr_t address) {
  return readAt<uint32_t>(address);
}
void platform_mmio_write8(uintptr_t address, uint8_t value) {
  writeAt(address, value);
}
void platform_mmio_write16(uintptr_t address, uint16_t value) {
  writeAt(address, value);
}
void platform_mmio_write32(uintptr_t address, uint32_t value) {
  writeAt(address, value);
}

int platform_mmio_trap(uintptr_t base, size_t length, const PlatformMmioRegion* region) {
  return platform::contain("platform", "platform_mmio_trap", 0, [&]() -> int {
    if (region == nullptr || region->read == nullptr || region->write == nullptr || length == 0 ||
        base + length < base) {
      return 0;
    }
    Publisher& p = publisher();
    std::lock_guard lock(p.writers);
    const Snapshot* current = currentSnapshot.load(std::memory_order_relaxed);
    std::vector<Trap> next = current != nullptr ? current->traps : std::vector<Trap>{};
    for (const Trap& trap : next) {
      if (base < trap.base + trap.length && trap.base < base + length) return 0;
    }
    next.push_back(Trap{base, length, *region});
    std::sort(next.begin(), next.end(),
              [](const Trap& a, const Trap& b) { return a.base < b.base; });
    publish(p, std::move(next));
    return 1;
  });
}

void platform_mmio_untrap(uintptr_t base) {
  platform::contain("platform", "platform_mmio_untrap", [&] {
    Publisher& p = publisher();
    std::lock_guard lock(p.writers);
    const Snapshot* current = currentSnapshot.load(std::memory_order_relaxed);
    if (current == nullptr) return;
    std::vector<Trap> next = current->traps;
    const auto removed =
        std::erase_if(next, [base](const Trap& trap) { return trap.base == base; });
    if (removed != 0) publish(p, std::move(next));
  });
}

}  // extern "C"
