/*
 * Turns accesses to an address range with nothing behind it into pread and pwrite calls on a
 * device's file. open reserves the pages, builds the object and registers it as the context of the
 * trap. From then on read and write get that object back with an offset into the range, and the
 * destructor undoes both steps.
 */
#include "trapped_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "messages.h"
#include "platform/mmio.h"

namespace platform::linux_pci {

TrappedWindow::TrappedWindow(int fd, uint64_t offset, uintptr_t address, size_t reserved)
    : fd_(fd), offset_(offset), address_(address), reserved_(reserved) {}

TrappedWindow::~TrappedWindow() {
  // The trap ends while the addresses are still reserved; in the other order a new mapping could
  // land there and have its accesses caught.
  platform_mmio_untrap(address_);
  munmap(reinterpret_cast<void*>(address_), reserved_);
}

std::unique_ptr<TrappedWindow> TrappedWindow::open(int fd, uint64_t offset, uint64_t length,
                                                   const std::string& what) {
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: with 4096-byte pages, 0x1800 bytes reserve 0x2000. The trap itself
  // covers just `length`.
  const auto reserved = static_cast<size_t>((length + page - 1) / page * page);
  void* start = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) {
    report("cannot reserve address space for " + what + ": " + std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<TrappedWindow> window(
      new TrappedWindow(fd, offset, reinterpret_cast<uintptr_t>(start), reserved));
  // The context is the heap object, whose address stays the same when the unique_ptr moves to the
  // caller.
  const PlatformMmioRegion accesses{window.get(), read, write};
  if (platform_mmio_trap(window->address_, length, &accesses) != 1) {
    report("cannot trap the accesses to " + what);
    return nullptr;  // frees the address space
  }
  return window;
}

uint32_t TrappedWindow::read(void* context, uintptr_t offset, unsigned width) {
  const auto* window = static_cast<const TrappedWindow*>(context);
  // Zero here keeps the bytes beyond `width` clear: on a little-endian machine a one-byte read of
  // 0xAB gives 0x000000AB.
  uint32_t value = 0;
  if (pread(window->fd_, &value, width, static_cast<off_t>(window->offset_ + offset)) !=
      static_cast<ssize_t>(width)) {
    reportOnce(std::string("a read of a card's window failed: ") + std::strerror(errno));
    return 0xFFFFFFFFu;  // what a read of a card that does not answer gives
  }
  return value;
}

void TrappedWindow::write(void* context, uintptr_t offset, unsigned width, uint32_t value) {
  const auto* window = static_cast<const TrappedWindow*>(context);
  if (pwrite(window->fd_, &value, width, static_cast<off_t>(window->offset_ + offset)) !=
      static_cast<ssize_t>(width)) {
    reportOnce(std::string("a write to a card's window failed: ") + std::strerror(errno));
  }
}

}  // namespace platform::linux_pci
