// A card held by one registration: the exclusive hold, the memory windows mapped from their
// resourceN files and the I/O windows' open resourceN files. Destroying it unmaps and closes
// everything, which also releases the hold; the kernel does the same when the process ends.
//
// The hold is an flock on the card's config file, opened for reading and writing: another
// registration, in this process or another, finds it taken, and only a user who may change the
// card's configuration can take it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "sysfs.h"
#include "unique_fd.h"

namespace platform::linux_pci {

class HeldCard {
 public:
  enum class Outcome { Held, HeldElsewhere, Failed };

  // Null unless the outcome is Held; Failed has said why on standard error.
  static std::unique_ptr<HeldCard> hold(const std::filesystem::path& deviceFolder,
                                        Outcome* outcome);
  ~HeldCard();
  HeldCard(const HeldCard&) = delete;
  HeldCard& operator=(const HeldCard&) = delete;

  // Maps a memory register; the address of its first byte, or nullopt after saying why.
  std::optional<uintptr_t> mapMemory(const BaseRegister& bar);
  // Opens an I/O register's file for port accesses; false after saying why.
  bool openPorts(const BaseRegister& bar);

  // True when [address, address + bytes) lies in one mapped window.
  bool mapsMemory(uint64_t address, uint64_t bytes) const;
  // The open file and its offset for the ports [port, port + bytes) of one I/O window.
  bool findPorts(uint64_t port, uint64_t bytes, int* fd, uint64_t* offset) const;

 private:
  struct Mapping {
    void* start;
    size_t size;
    uintptr_t address;  // the register's first byte within the mapping
    uint64_t length;
  };
  struct Ports {
    UniqueFd file;
    uint64_t base;
    uint64_t length;
  };

  HeldCard(std::filesystem::path folder, UniqueFd config);
  // The register's file opened for reading and writing, checked to cover its length.
  UniqueFd openResource(const BaseRegister& bar) const;

  std::filesystem::path folder_;
  UniqueFd config_;  // carries the flock
  std::vector<Mapping> mappings_;
  std::vector<Ports> ports_;
};

}  // namespace platform::linux_pci
