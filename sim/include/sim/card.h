// A simulated PCI card as the simulated kernel driver sees it: identity and location, a 256-byte
// configuration space with its writable bits, a resource list, and the behaviour behind each
// memory or I/O resource. Specific cards (the Bellmor card) derive from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// The kind of a plain card, one that no card model adds behaviour to.
inline constexpr char kGenericCardKind[] = "generic";

struct PciLocation {
  uint32_t bus = 0;
  uint32_t slot = 0;
  uint32_t function = 0;
  bool operator==(const PciLocation&) const = default;
};

enum class ResourceKind : uint32_t { None = 0, Interrupt = 1, Memory = 2, Io = 3 };

struct Resource {
  ResourceKind kind = ResourceKind::None;
  bool notSharable = false;
  uint64_t base = 0;    // physical base, port base, or the interrupt line
  uint32_t length = 0;  // bytes (0 for an interrupt)
};

// The behaviour behind one memory or I/O resource. Offsets are relative to the resource's base,
// widths are 1, 2 or 4 bytes, values little-endian.
class Region {
 public:
  virtual ~Region() = default;
  virtual uint32_t read(uint32_t offset, unsigned width) = 0;
  virtual void write(uint32_t offset, unsigned width, uint32_t value) = 0;
};

// Plain memory over a buffer: what a resource without behaviour of its own answers.
class MemoryRegion : public Region {
 public:
  MemoryRegion(uint8_t* memory, uint32_t length) : memory_(memory), length_(length) {}
  uint32_t read(uint32_t offset, unsigned width) override;
  void write(uint32_t offset, unsigned width, uint32_t value) override;

 private:
  uint8_t* memory_;
  uint32_t length_;
};

class Card {
 public:
  Card(uint32_t vendorId, uint32_t deviceId, PciLocation location);
  virtual ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  uint32_t vendorId() const { return vendorId_; }
  uint32_t deviceId() const { return deviceId_; }
  const PciLocation& location() const { return location_; }

  // Configuration space. setConfig32 writes regardless of writability (card construction);
  // readConfig32/writeConfig32 are what the bus sees (offset a multiple of 4; writes change only
  // writable bits). A card may override them to give registers behaviour.
  void setConfig32(uint32_t offset, uint32_t value);
  void setConfigWritable32(uint32_t offset, uint32_t writableMask);
  virtual uint32_t readConfig32(uint32_t offset);
  virtual void writeConfig32(uint32_t offset, uint32_t value);

  // Adds a resource; memory resources get a zeroed, page-aligned backing buffer of their length
  // that stays at one address for the card's life and is trapped (platform/mmio.h), so that every
  // platform_mmio_* access to it reaches region(index). Returns the resource's index.
  size_t addResource(const Resource& resource);
  const std::vector<Resource>& resources() const { return resources_; }
  // Backing buffer of a memory resource (null for other kinds).
  uint8_t* memory(size_t index) const;
  // Behaviour of a memory or I/O resource; by default plain memory (an I/O resource gets a
  // port-sized buffer of its own).
  Region& region(size_t index) const;
  void setRegion(size_t index, std::shared_ptr<Region> region);

  // Interrupts: the driver installs a sink; the card model calls raiseInterrupt(), which runs
  // the driver's interrupt commands against this card's regions before it returns (so the model
  // must not hold a lock of its own that its region code takes).
  void setInterruptSink(std::function<void()> sink);
  void raiseInterrupt();

  // The lock that the driver holds while it works on the machine (a card outside a machine has
  // none). Mapped accesses take it too, and so must model code that changes the card from outside
  // the driver (raising its interrupt), so that such a change never interleaves with a driver
  // request or an interrupt's commands running on another thread, as a real card serialises the
  // cycles that reach it.
  void setAccessLock(std::recursive_mutex* lock) { accessLock_ = lock; }
  std::unique_lock<std::recursive_mutex> lockAccess() const {
    return accessLock_ != nullptr ? std::unique_lock(*accessLock_)
                                  : std::unique_lock<std::recursive_mutex>();
  }

  // Persistence: the card model calls persist() after saved state that must survive a power loss
  // changed (an EEPROM write); the machine holding the card then writes the card's state file and
  // flushes it to the disk. A card outside a state-folder machine ignores it.
  void setPersistSink(std::function<void()> sink);
  void persist();

  // Registration by the driver, and persistent state kept in the machine's state folder.
  virtual void onRegistered() {}
  virtual void onUnregistered() {}
  virtual std::string saveState() const { return {}; }
  virtual bool loadState(const std::string& /*state*/) { return true; }
  // True when `state` (a saveState text) stands for the card's state as it is now; by default the
  // texts are compared, a card model may compare what its text stands for instead.
  virtual bool holdsState(const std::string& state) const { return saveState() == state; }
  // A short kind name used in the machine's state (bellmor::kCardKind, kGenericCardKind).
  virtual std::string kind() const { return kGenericCardKind; }

 private:
  struct ResourceSlot;
  uint32_t vendorId_;
  uint32_t deviceId_;
  PciLocation location_;
  uint8_t config_[256] = {};
  uint8_t configWritable_[256] = {};
  std::vector<Resource> resources_;
  std::vector<std::unique_ptr<ResourceSlot>> slots_;
  std::function<void()> interruptSink_;
  std::function<void()> persistSink_;
  std::recursive_mutex* accessLock_ = nullptr;
};

}  // namespace sim
