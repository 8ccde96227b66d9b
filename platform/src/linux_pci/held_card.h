// A card held by one registration, whichever kernel interface reaches it (sysfs or VFIO): the
// exclusive hold, the memory windows mapped into the process, the I/O windows, the configuration
// space, the interrupt and DMA buffers the card can reach. Destroying it unmaps and closes
// everything, which also releases the hold; the kernel does the same when the process ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interrupt.h"
#include "sysfs.h"

namespace platform::linux_pci {

// A zeroed buffer that the card reaches at its bus address; destroying it takes it away from the
// card and frees it.
class DmaBuffer {
 public:
  virtual ~DmaBuffer() = default;
  virtual uintptr_t address() const = 0;    // in this process
  virtual uint64_t busAddress() const = 0;  // what the card is told
};

class HeldCard {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  virtual ~HeldCard();
  HeldCard(const HeldCard&) = delete;
  HeldCard& operator=(const HeldCard&) = delete;

  // Maps a memory register; the address of its first byte, or nullopt after saying why.
  virtual std::optional<uintptr_t> mapMemory(const BaseRegister& bar) = 0;
  // Makes an I/O register's ports reachable; false after saying why.
  virtual bool openPorts(const BaseRegister& bar) = 0;
  // 4 bytes of configuration space at a multiple of 4, into or from `buffer`: a status word.
  virtual uint32_t readConfig(uint32_t offset, void* buffer) = 0;
  virtual uint32_t writeConfig(uint32_t offset, const void* buffer) = 0;
  // The interrupt of the registration's interrupt item.
  virtual std::shared_ptr<Interrupt> makeInterrupt() = 0;
  // A buffer of `bytes` that the card can reach by DMA, or null after saying why.
  virtual std::unique_ptr<DmaBuffer> lockDma(uint32_t bytes) = 0;

  // True when [address, address + bytes) lies in one mapped window.
  bool mapsMemory(uint64_t address, uint64_t bytes) const;
  // True when the ports [port, port + bytes) lie in one I/O window.
  bool hasPorts(uint64_t port, uint64_t bytes) const;
  // One access of `width` bytes at a port of an I/O window; false when it failed or no window
  // holds the port.
  bool accessPorts(uint64_t port, unsigned width, bool write, uint32_t* value) const;

 protected:
  HeldCard() = default;

  // Maps `bar` from the open file `fd`, whose bytes from `offset` are the register's page (the
  // register's first byte `inPage` bytes into it); `what` names the file in a message.
  std::optional<uintptr_t> mapWindow(int fd, off_t offset, uint64_t inPage, const BaseRegister& bar,
                                     const std::string& what);
  // The ports of `bar` are the bytes of the open file `fd` from `offset` on.
  void addPorts(int fd, off_t offset, const BaseRegister& bar);
  // A memory window that is reached otherwise than by a mapping (address, length).
  void addWindow(uintptr_t address, uint64_t length);

 private:
  struct Mapping {
    void* start;  // null for a window that is not a mapping
    size_t size;
    uintptr_t address;  // the register's first byte
    uint64_t length;
  };
  struct Ports {
    int fd;  // owned by the subclass
    off_t offset;
    uint64_t base;
    uint64_t length;
  };
  const Ports* portsFor(uint64_t port, uint64_t bytes) const;

  std::vector<Mapping> mappings_;
  std::vector<Ports> ports_;
};

}  // namespace platform::linux_pci
