// Resource matching. Each memory or I/O item of the resource list goes to the first window whose
// base register, read from the card's configuration space, accepts it; window 2 (the bridge's 256
// registers) is the one the library cannot do without.
#include "resource_matching.h"

#include <algorithm>
#include <iterator>

#include "config_access.h"
#include "diagnostics.h"
#include "lattix.h"

namespace lattix {
namespace {

constexpr uint32_t kBaseRegister[kWindowCount] = {0x10, 0x14, 0x18, 0x1C, 0x30};
// Where each window's size field lies (window 2 is always 256 bytes and has none). Window 4's
// two-bit size field sits in bits 4-5 of the ROM size register 0x58.
constexpr uint32_t kSizeRegister[kWindowCount] = {0x50, 0x54, 0, 0x1C, 0x58};
constexpr uint32_t kRegisterSpaceLength = 256;

constexpr uint32_t kConfigRevision = 0x08;
constexpr uint32_t kConfigAperture0Base = 0x10;
constexpr uint32_t kConfigAperture1Base = 0x14;

bool lengthAllowed(uint32_t window, uint32_t length) {
  switch (window) {
    case LATTIX_REGISTER_SPACE:
      return length == kRegisterSpaceLength;
    case LATTIX_ROM_SPACE:
      return true;
    default:
      return length != kRegisterSpaceLength;
  }
}

// The mask that the base register's value is compared through. Shifts are plain 32-bit shifts
// whose overflowing bits are lost.
uint32_t baseMask(uint32_t window, uint32_t baseValue, uint32_t sizeValue) {
  const uint32_t n = (sizeValue >> 4) & 0xF;
  switch (window) {
    case LATTIX_APERTURE_ZERO:
    case LATTIX_APERTURE_ONE:
      return 0xFFF00000u << n;
    case LATTIX_REGISTER_SPACE:
      return 0xFFFFFF00u;
    case LATTIX_PERIPHERAL_SPACE:
      if (baseValue & 1) return n < 3 ? 0 : 0xFFFFFF00u << (n - 3);
      return 0xFFF80000u << n;
    default:
      return 0xFFFF0000u << ((sizeValue >> 4) & 0x3);
  }
}

uint32_t readOnSession(const LATTIX_Session& session, uint32_t offset) {
  return readConfigWord(session.connection, session.location, offset);
}

bool accepts(const LATTIX_Session& session, uint32_t window, const KpciItem& item) {
  if (session.windows[window].accessAddress != 0) return false;
  if (!lengthAllowed(window, item.length)) return false;
  const uint32_t baseValue = readOnSession(session, kBaseRegister[window]);
  uint32_t sizeValue = 0;
  if (kSizeRegister[window] == kBaseRegister[window]) {
    sizeValue = baseValue;
  } else if (kSizeRegister[window] != 0) {
    sizeValue = readOnSession(session, kSizeRegister[window]);
  }
  const bool ioBase = (baseValue & 1) != 0;
  if (ioBase != (item.kind == KPCI_ITEM_IO)) return false;
  return (baseValue & baseMask(window, baseValue, sizeValue)) == item.base;
}

// A revision-0 bridge whose two apertures are of one kind.
bool revisionZeroBridge(LATTIX_Session& session) {
  if ((LATTIX_ReadConfigDWord(&session, kConfigRegisterSpaceBase) & 0x100) == 0) return false;
  if (LATTIX_ReadConfigByte(&session, kConfigRevision) != 0) return false;
  const uint32_t aperture0 = LATTIX_ReadConfigDWord(&session, kConfigAperture0Base);
  const uint32_t aperture1 = LATTIX_ReadConfigDWord(&session, kConfigAperture1Base);
  return ((aperture0 ^ aperture1) & 1) == 0;
}

// Halves aperture one so that its upper half can carry the register window.
void shrinkApertureOne(LATTIX_Session& session) {
  const uint32_t size = LATTIX_ReadConfigDWord(&session, kConfigAperture1Size);
  const uint32_t field = size & 0xF0;
  if (field == 0 || field > 0xA0) return;
  LATTIX_WriteConfigDWord(&session, kConfigAperture1Size,
                          static_cast<int>((size & ~0xF0u) | ((field >> 1) & 0xF0)));
  LATTIX_Window& aperture = session.windows[LATTIX_APERTURE_ONE];
  session.revision0.half = aperture.length / 2;
  session.revision0.mappedAddress = aperture.mappedAddress;
  session.revision0.applied = true;
  aperture.length = session.revision0.half;
}

// Moves the register window into the upper half of aperture one. Its access address is aperture
// one's kernel address plus half, so that driver transfers (blocks, interrupt commands) reach the
// same place as the mapping.
void placeRegistersInApertureOne(LATTIX_Session& session) {
  const uint32_t half = session.revision0.half;
  const uint32_t apertureBase = LATTIX_ReadConfigDWord(&session, kConfigAperture1Base);
  LATTIX_WriteConfigDWord(&session, kConfigRegisterSpaceBase,
                          static_cast<int>(((apertureBase + half) & 0xFFF00000u) | 0xC0));
  LATTIX_Window& registers = session.windows[LATTIX_REGISTER_SPACE];
  registers.mappedAddress = session.revision0.mappedAddress + half;
  registers.accessAddress = session.windows[LATTIX_APERTURE_ONE].accessAddress + half;
}

void adjustForRevisionZero(LATTIX_Session& session, uint32_t window) {
  if (window == LATTIX_APERTURE_ONE) {
    if (revisionZeroBridge(session)) shrinkApertureOne(session);
  } else if (window == LATTIX_REGISTER_SPACE && session.revision0.applied) {
    if (revisionZeroBridge(session)) placeRegistersInApertureOne(session);
  }
}

void takeItem(LATTIX_Session& session, uint32_t window, const KpciItem& item) {
  LATTIX_Window& target = session.windows[window];
  const bool memory = item.kind == KPCI_ITEM_MEMORY;
  target.length = item.length;
  target.accessAddress = memory ? item.kernel_address : item.base;
  target.mappedAddress = memory ? item.user_address : 0;
  target.base = item.base;
  target.memory = memory ? 1 : 0;
  adjustForRevisionZero(session, window);
  target.mask = windowMask(target.length);
}

void placeAddressItem(LATTIX_Session& session, const KpciItem& item) {
  for (uint32_t window = 0; window < kWindowCount; ++window) {
    if (accepts(session, window, item)) {
      takeItem(session, window, item);
      return;
    }
  }
}

// What a No Checks open reports for each missing window (nothing for windows 1 and 2).
constexpr const char* kMissingWindowLines[kWindowCount] = {
    "   No Checks options - did not find Aperture Zero Space", nullptr, nullptr,
    "   No Checks options - did not find Perpherial Control Space",
    "   No Checks options - did not find ROM Space"};

bool checkMatched(const LATTIX_Session& session, bool noChecks) {
  if (session.interruptWanted && session.interrupt.handle == 0) {
    if (!noChecks) return false;
    printDiagnostic("   No Checks options - did not find an Interrupt");
  }
  const LATTIX_Window& registers = session.windows[LATTIX_REGISTER_SPACE];
  if (registers.accessAddress == 0 || registers.length != kRegisterSpaceLength) {
    if (!noChecks) return false;
    printDiagnostic("   No Checks options - did not find Configuration Register Space");
  }
  if (noChecks) {
    for (uint32_t window = 0; window < kWindowCount; ++window) {
      if (session.windows[window].accessAddress == 0 && kMissingWindowLines[window] != nullptr) {
        printDiagnostic(kMissingWindowLines[window]);
      }
    }
  }
  return true;
}

}  // namespace

bool matchResources(LATTIX_Session& session, bool noChecks) {
  session.interrupt = KpciInterrupt{};
  std::fill(std::begin(session.windows), std::end(session.windows), LATTIX_Window{});
  session.savedConfig18 = readOnSession(session, kConfigRegisterSpaceBase);
  session.savedConfig54 = readOnSession(session, kConfigAperture1Size);

  const KpciResources& resources = session.registration.resources;
  for (uint32_t i = 0; i < resources.count; ++i) {
    const KpciItem& item = resources.items[i];
    if (item.kind == KPCI_ITEM_INTERRUPT) {
      if (session.interrupt.handle != 0) return false;
      session.interrupt.handle = item.interrupt_handle;
    } else if (item.kind == KPCI_ITEM_MEMORY || item.kind == KPCI_ITEM_IO) {
      placeAddressItem(session, item);
    }
  }
  return checkMatched(session, noChecks);
}

}  // namespace lattix
