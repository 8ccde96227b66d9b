// The session record behind the opaque LATTIX_Session handle, and its five address windows.
#pragma once

#include <cstdint>

#include "lattix.h"
#include "library_state.h"
#include "platform/device.h"
#include "platform/kpci.h"

// One of the bridge's five address windows; all zero while inactive. The addresses are 64 bits
// wide (where the 32-bit layout has 4-byte fields) because kernel addresses and mappings are
// pointer-sized here.
struct LATTIX_Window {
  uint32_t mask;           // offsets are ANDed with it
  uint32_t length;         // bytes
  uint64_t accessAddress;  // memory: kernel address for driver transfers; I/O: the port base
  uint64_t mappedAddress;  // memory: the user-mode mapping; I/O: 0
  uint64_t base;           // physical base or port base from the resource list
  uint32_t memory;         // 1 memory window, 0 I/O window
};

inline constexpr uint32_t kWindowCount = 5;

// The shrunken aperture one of a revision-0 bridge, whose upper half reaches the register window.
struct RevisionZeroValues {
  bool applied;
  uint32_t half;           // half of aperture one's length
  uint64_t mappedAddress;  // aperture one's mapping
};

struct LATTIX_Session {
  PLATFORM_HANDLE connection;
  KpciLocation location;
  KpciRegistration registration;  // handle 0: not registered
  LATTIX_Window windows[kWindowCount];
  bool interruptWanted;
  KpciInterrupt interrupt;
  KpciTransfer interruptCommands[2];
  uint32_t savedConfig18;  // configuration registers as read when matching began
  uint32_t savedConfig54;
  RevisionZeroValues revision0;
};

namespace lattix {

// The configuration registers that matching saves and closing restores.
inline constexpr uint32_t kConfigRegisterSpaceBase = 0x18;
inline constexpr uint32_t kConfigAperture1Size = 0x54;

// The window that an access may use: null in library mode 0, for a null session, a window number
// outside 0-4 or an inactive window. Inline: every register access asks it.
inline const LATTIX_Window* usableWindow(const LATTIX_Session* session, uint32_t window) {
  if (!libraryActive() || session == nullptr || window >= kWindowCount) return nullptr;
  const LATTIX_Window& candidate = session->windows[window];
  return candidate.accessAddress != 0 ? &candidate : nullptr;
}

// The window's mask: the smallest power of two not below the length, minus 1, at most 0x7FFFFFFF.
uint32_t windowMask(uint32_t length);

}  // namespace lattix
