// Transfers: port and memory accesses of 1, 2 or 4 bytes and blocks of dwords. Memory addresses
// are the kernel-mode addresses that card info hands out, a fake high range that no user mapping
// shares; each memory resource gets its own 4 GiB slot there.
#include <cstring>

#include "kpci_kernel.h"
#include "platform/kpci_commands.h"
#include "sim/machine.h"

namespace sim {

namespace {

// The first window starts at 0xFFFFC90000000000 and the second at 0xFFFFC90100000000.
constexpr uint64_t kKernelAddressBase = 0xFFFFC90000000000ull;
constexpr uint64_t kKernelWindowSpan = 0x100000000ull;

}  // namespace

// A resource keeps the address it was first given, so repeated card info requests agree. The
// counter does not go back when a card is removed, so its old addresses are not given to another
// resource.
uint64_t KpciKernel::kernelAddress(Card& card, size_t resource) {
  for (const auto& [address, window] : kernelWindows_) {
    if (window.card == &card && window.resource == resource) return address;
  }
  const uint64_t address = kKernelAddressBase + kKernelWindowSpan * nextKernelWindow_++;
  kernelWindows_[address] = {&card, resource};
  return address;
}

// The windows hold plain card pointers that resolve follows, so they must go before the card is
// destroyed.
void KpciKernel::cardRemoved(const Card& card) {
  std::erase_if(kernelWindows_, [&card](const auto& entry) { return entry.second.card == &card; });
}

bool KpciKernel::resolve(uint32_t code, uint64_t address, uint32_t bytes, Window* window,
                         uint32_t* offset) const {
  KpciCommandShape command{};
  if (!kpci_command_shape(code, &command)) return false;
  if (command.memory) {
    // upper_bound gives the first window above the address, so the one before it has the nearest
    // base at or below. For 0xFFFFC90100000010 that is base 0xFFFFC90100000000, with start 0x10.
    auto it = kernelWindows_.upper_bound(address);
    if (it == kernelWindows_.begin()) return false;
    --it;
    const Resource& resource = it->second.card->resources()[it->second.resource];
    const uint64_t start = address - it->first;
    // Comparing with the room left avoids an overflowing sum: with length 0x100 and start 0xFE, 4
    // bytes exceed the 2 left and are refused.
    if (start > resource.length || bytes > resource.length - start) return false;
    *window = it->second;
    *offset = static_cast<uint32_t>(start);
    return true;
  }
  // Port addresses have no window map; the first I/O resource that holds the whole access wins.
  for (Card* card : machine_.cards()) {
    const auto& resources = card->resources();
    for (size_t i = 0; i < resources.size(); ++i) {
      const Resource& r = resources[i];
      if (r.kind != ResourceKind::Io || address < r.base || address - r.base > r.length ||
          bytes > r.length - (address - r.base)) {
        continue;
      }
      *window = {card, i};
      *offset = static_cast<uint32_t>(address - r.base);
      return true;
    }
  }
  return false;
}

// Serves both direct requests and the commands run at an interrupt. In a single access t.data is
// the value itself, and a read stores its result there, which is how waitInterrupt later finds it.
// In a block, t.data is the address of the caller's buffer.
uint32_t KpciKernel::runTransfer(KpciTransfer& t) {
  KpciCommandShape command{};
  if (!kpci_command_shape(t.command, &command)) return KPCI_STATUS_FAILED;
  if (!command.block) {
    Window window{};
    uint32_t offset = 0;
    if (!resolve(t.command, t.address, command.width, &window, &offset)) {
      return KPCI_STATUS_NOT_FOUND;
    }
    Region& region = window.card->region(window.resource);
    if (command.write) {
      region.write(offset, command.width,
                   static_cast<uint32_t>(t.data) & kpci_width_mask(command.width));
    } else {
      t.data = region.read(offset, command.width) & kpci_width_mask(command.width);
    }
    return KPCI_STATUS_SUCCESS;
  }
  if (t.bytes == 0 || t.bytes % 4 != 0 || t.data == 0) return KPCI_STATUS_INVALID_RECORD;
  // Without auto-increment each dword goes to the same offset, so just 4 bytes must fit: 16 bytes
  // at offset 8 access offset 8 four times, while auto-increment visits 8, 12, 16 and 20.
  const uint32_t span = t.auto_increment != 0 ? t.bytes : 4;
  Window window{};
  uint32_t offset = 0;
  // The whole span is resolved before the first access, so a block that runs past its resource
  // touches nothing.
  if (!resolve(t.command, t.address, span, &window, &offset)) return KPCI_STATUS_NOT_FOUND;
  Region& region = window.card->region(window.resource);
  auto* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(t.data));
  for (uint32_t i = 0; i < t.bytes; i += 4) {
    const uint32_t at = offset + (t.auto_increment != 0 ? i : 0);
    uint32_t value = 0;
    if (command.write) {
      std::memcpy(&value, buffer + i, 4);
      region.write(at, 4, value);
    } else {
      value = region.read(at, 4);
      std::memcpy(buffer + i, &value, 4);
    }
  }
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::transfer(KpciTransfer& record) {
  return runTransfer(record);
}

}  // namespace sim
