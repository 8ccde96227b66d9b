/*
 * Keeps the windows through which a held card is reached: memory mapped from a descriptor, and I/O
 * ports read and written as file bytes. A subclass fills both lists while it sets the card up;
 * range checks and port accesses then search them. Mappings are undone in the destructor, while
 * port descriptors stay the subclass's to close.
 */
#include "held_card.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "messages.h"

namespace platform::linux_pci {

namespace {

// Compares by subtraction so that no sum can wrap: with base 0x1000 and length 0x100, 16 bytes at
// 0x10F0 fit, 32 do not.
bool within(uint64_t start, uint64_t bytes, uint64_t base, uint64_t length) {
  return start >= base && start - base <= length && bytes <= length - (start - base);
}

}  // namespace

HeldCard::~HeldCard() {
  for (const Mapping& mapping : mappings_) {
    if (mapping.start != nullptr) munmap(mapping.start, mapping.size);
  }
}

std::optional<uintptr_t> HeldCard::mapWindow(int fd, off_t offset, uint64_t inPage,
                                             const BaseRegister& bar, const std::string& what) {
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Whole pages that cover the offset too: with 4096-byte pages, inPage 256 and length 4096 give
  // 8192.
  const uint64_t size = (inPage + bar.length + page - 1) / page * page;
  void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  if (start == MAP_FAILED) {
    report("cannot map " + what + ": " + std::strerror(errno));
    return std::nullopt;
  }
  const uintptr_t address = reinterpret_cast<uintptr_t>(start) + inPage;
  mappings_.push_back({start, size, address, bar.length});
  return address;  // the mapping outlives the descriptor
}

void HeldCard::addPorts(int fd, off_t offset, const BaseRegister& bar) {
  ports_.push_back({fd, offset, bar.base, bar.length});
}

void HeldCard::addWindow(uintptr_t address, uint64_t length) {
  // The null start keeps the destructor from unmapping memory that was not mapped here.
  mappings_.push_back({nullptr, 0, address, length});
}

bool HeldCard::mapsMemory(uint64_t address, uint64_t bytes) const {
  for (const Mapping& mapping : mappings_) {
    if (within(address, bytes, mapping.address, mapping.length)) return true;
  }
  return false;
}

const HeldCard::Ports* HeldCard::portsFor(uint64_t port, uint64_t bytes) const {
  for (const Ports& ports : ports_) {
    if (within(port, bytes, ports.base, ports.length)) return &ports;
  }
  return nullptr;
}

bool HeldCard::hasPorts(uint64_t port, uint64_t bytes) const {
  return portsFor(port, bytes) != nullptr;
}

bool HeldCard::accessPorts(uint64_t port, unsigned width, bool write, uint32_t* value) const {
  const Ports* ports = portsFor(port, width);
  if (ports == nullptr) return false;
  const off_t at = ports->offset + static_cast<off_t>(port - ports->base);
  const ssize_t done =
      write ? pwrite(ports->fd, value, width, at) : pread(ports->fd, value, width, at);
  return done == static_cast<ssize_t>(width);
}

}  // namespace platform::linux_pci
