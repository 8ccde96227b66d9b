// A memory window of a card reached through reads and writes of a file (the card's VFIO device)
// instead of a mapping: address space of its own, where nothing else lies, trapped so that the
// mmio functions' accesses become reads and writes of the file at the window's offset. A raw
// pointer into it faults. Destroying it ends the trap and frees the address space.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::linux_pci {

class TrappedWindow {
 public:
  // The window of `length` bytes that starts at `offset` in the open file `fd` (which the caller
  // keeps open); null after saying why, naming the window as `what`.
  static std::unique_ptr<TrappedWindow> open(int fd, uint64_t offset, uint64_t length,
                                             const std::string& what);
  ~TrappedWindow();
  TrappedWindow(const TrappedWindow&) = delete;
  TrappedWindow& operator=(const TrappedWindow&) = delete;

  uintptr_t address() const { return address_; }

 private:
  TrappedWindow(int fd, uint64_t offset, uintptr_t address, size_t reserved);
  static uint32_t read(void* context, uintptr_t offset, unsigned width);
  static void write(void* context, uintptr_t offset, unsigned width, uint32_t value);

  int fd_;
  uint64_t offset_;
  uintptr_t address_;
  size_t reserved_;
};

}  // namespace platform::linux_pci
