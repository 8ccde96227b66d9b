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

bool length_allowed(uint32_t window, uint32_t length) {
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
uint32_t base_mask(uint32_t window, uint32_t base_value, uint32_t size_value) {
  const uint32_t n = (size_value >> 4) & 0xF;
  switch (window) {
    case LATTIX_APERTURE_ZERO:
    case LATTIX_APERTURE_ONE:
      return 0xFFF00000u << n;
    case LATTIX_REGISTER_SPACE:
      return 0xFFFFFF00u;
    case LATTIX_PERIPHERAL_SPACE:
      if (base_value & 1) return n < 3 ? 0 : 0xFFFFFF00u << (n - 3);
      return 0xFFF80000u << n;
    default:
      return 0xFFFF0000u << ((size_value >> 4) & 0x3);
  }
}

uint32_t read_on_session(const LATTIX_Session& session, uint32_t offset) {
  return read_config_word(session.connection, session.location, offset);
}

bool accepts(const LATTIX_Session& session, uint32_t window, const KpciItem& item) {
  if (session.windows[window].access_address != 0) return false;
  if (!length_allowed(window, item.length)) return false;
  const uint32_t base_value = read_on_session(session, kBaseRegister[window]);
  uint32_t size_value = 0;
  if (kSizeRegister[window] == kBaseRegister[window]) {
    size_value = base_value;
  } else if (kSizeRegister[window] != 0) {
    size_value = read_on_session(session, kSizeRegister[window]);
  }
  const bool io_base = (base_value & 1) != 0;
  if (io_base != (item.kind == KPCI_ITEM_IO)) return false;
  return (base_value & base_mask(window, base_value, size_value)) == item.base;
}

// A revision-0 bridge whose two apertures are of one kind.
bool revision_zero_bridge(LATTIX_Session& session) {
  if ((LATTIX_ReadConfigDWord(&session, kConfigRegisterSpaceBase) & 0x100) == 0) return false;
  if (LATTIX_ReadConfigByte(&session, kConfigRevision) != 0) return false;
  const uint32_t aperture0 = LATTIX_ReadConfigDWord(&session, kConfigAperture0Base);
  const uint32_t aperture1 = LATTIX_ReadConfigDWord(&session, kConfigAperture1Base);
  return ((aperture0 ^ aperture1) & 1) == 0;
}

// Halves aperture one so that its upper half can carry the register window.
void shrink_aperture_one(LATTIX_Session& session) {
  const uint32_t size = LATTIX_ReadConfigDWord(&session, kConfigAperture1Size);
  const uint32_t field = size & 0xF0;
  if (field == 0 || field > 0xA0) return;
  LATTIX_WriteConfigDWord(&session, kConfigAperture1Size,
                          static_cast<int>((size & ~0xF0u) | ((field >> 1) & 0xF0)));
  LATTIX_Window& aperture = session.windows[LATTIX_APERTURE_ONE];
  session.revision0.half = aperture.length / 2;
  session.revision0.mapped_address = aperture.mapped_address;
  session.revision0.applied = true;
  aperture.length = session.revision0.half;
}

// Moves the register window into the upper half of aperture one. Its access address is aperture
// one's kernel address plus half, so that driver transfers (blocks, interrupt commands) reach the
// same place as the mapping.
void place_registers_in_aperture_one(LATTIX_Session& session) {
  const uint32_t half = session.revision0.half;
  const uint32_t aperture_base = LATTIX_ReadConfigDWord(&session, kConfigAperture1Base);
  LATTIX_WriteConfigDWord(&session, kConfigRegisterSpaceBase,
                          static_cast<int>(((aperture_base + half) & 0xFFF00000u) | 0xC0));
  LATTIX_Window& registers = session.windows[LATTIX_REGISTER_SPACE];
  registers.mapped_address = session.revision0.mapped_address + half;
  registers.access_address = session.windows[LATTIX_APERTURE_ONE].access_address + half;
}

void adjust_for_revision_zero(LATTIX_Session& session, uint32_t window) {
  if (window == LATTIX_APERTURE_ONE) {
    if (revision_zero_bridge(session)) shrink_aperture_one(session);
  } else if (window == LATTIX_REGISTER_SPACE && session.revision0.applied) {
    if (revision_zero_bridge(session)) place_registers_in_aperture_one(session);
  }
}

void take_item(LATTIX_Session& session, uint32_t window, const KpciItem& item) {
  LATTIX_Window& target = session.windows[window];
  const bool memory = item.kind == KPCI_ITEM_MEMORY;
  target.length = item.length;
  target.access_address = memory ? item.kernel_address : item.base;
  target.mapped_address = memory ? item.user_address : 0;
  target.base = item.base;
  target.memory = memory ? 1 : 0;
  adjust_for_revision_zero(session, window);
  target.mask = window_mask(target.length);
}

void place_address_item(LATTIX_Session& session, const KpciItem& item) {
  for (uint32_t window = 0; window < kWindowCount; ++window) {
    if (accepts(session, window, item)) {
      take_item(session, window, item);
      return;
    }
  }
}

// What a No Checks open reports for each missing window (nothing for windows 1 and 2).
constexpr const char* kMissingWindowLines[kWindowCount] = {
    "   No Checks options - did not find Aperture Zero Space", nullptr, nullptr,
    "   No Checks options - did not find Perpherial Control Space",
    "   No Checks options - did not find ROM Space"};

bool check_matched(const LATTIX_Session& session, bool no_checks) {
  if (session.interrupt_wanted && session.interrupt.handle == 0) {
    if (!no_checks) return false;
    print_diagnostic("   No Checks options - did not find an Interrupt");
  }
  const LATTIX_Window& registers = session.windows[LATTIX_REGISTER_SPACE];
  if (registers.access_address == 0 || registers.length != kRegisterSpaceLength) {
    if (!no_checks) return false;
    print_diagnostic("   No Checks options - did not find Configuration Register Space");
  }
  if (no_checks) {
    for (uint32_t window = 0; window < kWindowCount; ++window) {
      if (session.windows[window].access_address == 0 && kMissingWindowLines[window] != nullptr) {
        print_diagnostic(kMissingWindowLines[window]);
      }
    }
  }
  return true;
}

}  // namespace

bool match_resources(LATTIX_Session& session, bool no_checks) {
  session.interrupt = KpciInterrupt{};
  std::fill(std::begin(session.windows), std::end(session.windows), LATTIX_Window{});
  session.saved_config_18 = read_on_session(session, kConfigRegisterSpaceBase);
  session.saved_config_54 = read_on_session(session, kConfigAperture1Size);

  const KpciResources& resources = session.registration.resources;
  for (uint32_t i = 0; i < resources.count; ++i) {
    const KpciItem& item = resources.items[i];
    if (item.kind == KPCI_ITEM_INTERRUPT) {
      if (session.interrupt.handle != 0) return false;
      session.interrupt.handle = item.interrupt_handle;
    } else if (item.kind == KPCI_ITEM_MEMORY || item.kind == KPCI_ITEM_IO) {
      place_address_item(session, item);
    }
  }
  return check_matched(session, no_checks);
}

}  // namespace lattix
