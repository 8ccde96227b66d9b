// Window ("space") and bridge-register accesses. Memory windows are read and written through
// their mapping with no driver call; I/O windows and blocks cost one transfer request each.
//
// Results where the driver gives none: a write to a memory window returns KPCI_STATUS_SUCCESS (0)
// once it is done. An access that is refused (library mode 0, inactive window, window number
// outside 0-4, or bytes that would lie past the window's length) touches nothing; a read then
// returns 0 and a write or block returns -1, the status of a request that was never made.
#include <cstdint>

#include "driver_requests.h"
#include "lattix.h"
#include "platform/mmio.h"
#include "session.h"

namespace lattix {
namespace {

constexpr int32_t kRefused = static_cast<int32_t>(KPCI_STATUS_UNSET);
constexpr uint32_t kRegisterWindow = LATTIX_REGISTER_SPACE;

// The access sizes are passed as template arguments, which needs a structural type: public members
// and no mutable state. The mask trims the caller's value before a write as well as the data field
// a port read brings back.
struct Width {
  unsigned bytes;
  uint32_t mask;
  uint32_t readPort;
  uint32_t writePort;
};

constexpr Width kByte{1, 0xFF, KPCI_READ_PORT_BYTE, KPCI_WRITE_PORT_BYTE};
constexpr Width kWord{2, 0xFFFF, KPCI_READ_PORT_WORD, KPCI_WRITE_PORT_WORD};
constexpr Width kDWord{4, 0xFFFFFFFF, KPCI_READ_PORT_DWORD, KPCI_WRITE_PORT_DWORD};

// The window and effective offset of an access of `bytes` bytes, or null when it is refused.
const LATTIX_Window* reach(const LATTIX_Session* session, uint32_t window, uint32_t offset,
                           uint64_t bytes, uint32_t& effective) {
  const LATTIX_Window* target = usableWindow(session, window);
  if (target == nullptr) return nullptr;
  // Masking comes before the length check, so offsets wrap first. With a length of 0x600 the mask
  // is 0x7FF: a dword at 0x85FC becomes 0x5FC, ends exactly at 0x600 and is accepted, while one at
  // 0x5FE would end at 0x602 and is refused whole.
  effective = offset & target->mask;
  // `bytes` is 64 bits wide so that the sum cannot wrap. An effective offset of 0x10 with
  // 0xFFFFFFFF bytes gives 0x10000000F and is refused; in 32 bits it would be 0xF and pass.
  return effective + bytes <= target->length ? target : nullptr;
}

// Makes one access of the exact width, never several narrower ones. The default branch serves the
// four-byte width.
uint32_t readMapped(uintptr_t address, const Width& width) {
  switch (width.bytes) {
    case 1:
      return platform_mmio_read8(address);
    case 2:
      return platform_mmio_read16(address);
    default:
      return platform_mmio_read32(address);
  }
}

void writeMapped(uintptr_t address, const Width& width, uint32_t value) {
  switch (width.bytes) {
    case 1:
      platform_mmio_write8(address, static_cast<uint8_t>(value));
      break;
    case 2:
      platform_mmio_write16(address, static_cast<uint16_t>(value));
      break;
    default:
      platform_mmio_write32(address, value);
      break;
  }
}

// The width is a template argument: each exported access compiles to its own straight path.
template <Width width>
uint32_t readSingle(LATTIX_Session* session, uint32_t window, uint32_t offset) {
  // A refusal reads as 0, which the caller cannot tell from a register that holds 0.
  // LATTIX_IsAddrSpaceActive tells whether the window is usable at all.
  uint32_t effective = 0;
  const LATTIX_Window* target = reach(session, window, offset, width.bytes, effective);
  if (target == nullptr) return 0;
  if (target->memory) {
    return readMapped(static_cast<uintptr_t>(target->mappedAddress + effective), width);
  }
  // The driver's status is not passed on. Because the record starts zeroed, a request that leaves
  // the data field alone reads as 0.
  KpciTransfer transfer{};
  transfer.address = target->accessAddress + effective;
  transfer.command = width.readPort;
  kpciRequest(session->connection, KPCI_REQUEST_TRANSFER, transfer);
  return static_cast<uint32_t>(transfer.data) & width.mask;
}

template <Width width>
int32_t writeSingle(LATTIX_Session* session, uint32_t window, uint32_t offset, int value) {
  uint32_t effective = 0;
  const LATTIX_Window* target = reach(session, window, offset, width.bytes, effective);
  if (target == nullptr) return kRefused;
  const uint32_t data = static_cast<uint32_t>(value) & width.mask;
  if (target->memory) {
    writeMapped(static_cast<uintptr_t>(target->mappedAddress + effective), width, data);
    return static_cast<int32_t>(KPCI_STATUS_SUCCESS);
  }
  KpciTransfer transfer{};
  transfer.address = target->accessAddress + effective;
  transfer.command = width.writePort;
  transfer.data = data;
  return static_cast<int32_t>(kpciRequest(session->connection, KPCI_REQUEST_TRANSFER, transfer));
}

int32_t transferBlock(LATTIX_Session* session, uint32_t offset, void* buffer, uint32_t bytes,
                      uint32_t window, bool read) {
  uint32_t effective = 0;
  const LATTIX_Window* target = reach(session, window, offset, bytes, effective);
  if (target == nullptr) return kRefused;
  KpciTransfer transfer{};
  transfer.address = target->accessAddress + effective;
  if (target->memory) {
    transfer.command = read ? KPCI_READ_MEM_BLOCK_DWORDS : KPCI_WRITE_MEM_BLOCK_DWORDS;
  } else {
    transfer.command = read ? KPCI_READ_PORT_BLOCK_DWORDS : KPCI_WRITE_PORT_BLOCK_DWORDS;
  }
  transfer.bytes = bytes;
  transfer.auto_increment = 1;
  transfer.data = reinterpret_cast<uintptr_t>(buffer);
  return static_cast<int32_t>(kpciRequest(session->connection, KPCI_REQUEST_TRANSFER, transfer));
}

}  // namespace
}  // namespace lattix

using lattix::kByte;
using lattix::kDWord;
using lattix::kRegisterWindow;
using lattix::kWord;

extern "C" {

uint8_t LATTIX_ReadSpaceByte(LATTIX_Session* session, uint32_t window, uint32_t offset) {
  return static_cast<uint8_t>(lattix::readSingle<kByte>(session, window, offset));
}

uint16_t LATTIX_ReadSpaceWord(LATTIX_Session* session, uint32_t window, uint32_t offset) {
  return static_cast<uint16_t>(lattix::readSingle<kWord>(session, window, offset));
}

uint32_t LATTIX_ReadSpaceDWord(LATTIX_Session* session, uint32_t window, uint32_t offset) {
  return lattix::readSingle<kDWord>(session, window, offset);
}

int32_t LATTIX_WriteSpaceByte(LATTIX_Session* session, uint32_t window, uint32_t offset,
                              int value) {
  return lattix::writeSingle<kByte>(session, window, offset, value);
}

int32_t LATTIX_WriteSpaceWord(LATTIX_Session* session, uint32_t window, uint32_t offset,
                              int value) {
  return lattix::writeSingle<kWord>(session, window, offset, value);
}

int32_t LATTIX_WriteSpaceDWord(LATTIX_Session* session, uint32_t window, uint32_t offset,
                               int value) {
  return lattix::writeSingle<kDWord>(session, window, offset, value);
}

// The register accesses fix the window and reuse the space accesses, so wrapping, refusal and the
// control-byte note work the same on both routes.
uint8_t LATTIX_ReadRegByte(LATTIX_Session* session, uint32_t offset) {
  return LATTIX_ReadSpaceByte(session, kRegisterWindow, offset);
}

uint16_t LATTIX_ReadRegWord(LATTIX_Session* session, uint32_t offset) {
  return LATTIX_ReadSpaceWord(session, kRegisterWindow, offset);
}

uint32_t LATTIX_ReadRegDWord(LATTIX_Session* session, uint32_t offset) {
  return LATTIX_ReadSpaceDWord(session, kRegisterWindow, offset);
}

int32_t LATTIX_WriteRegByte(LATTIX_Session* session, uint32_t offset, int value) {
  return LATTIX_WriteSpaceByte(session, kRegisterWindow, offset, value);
}

int32_t LATTIX_WriteRegWord(LATTIX_Session* session, uint32_t offset, int value) {
  return LATTIX_WriteSpaceWord(session, kRegisterWindow, offset, value);
}

int32_t LATTIX_WriteRegDWord(LATTIX_Session* session, uint32_t offset, int value) {
  return LATTIX_WriteSpaceDWord(session, kRegisterWindow, offset, value);
}

// The window comes last here, while the single accesses take it before the offset. Both are
// uint32_t, so the compiler does not catch a swap.
int32_t LATTIX_ReadSpaceBlock(LATTIX_Session* session, uint32_t offset, void* buffer,
                              uint32_t bytes, uint32_t window) {
  return lattix::transferBlock(session, offset, buffer, bytes, window, true);
}

int32_t LATTIX_WriteSpaceBlock(LATTIX_Session* session, uint32_t offset, void* buffer,
                               uint32_t bytes, uint32_t window) {
  return lattix::transferBlock(session, offset, buffer, bytes, window, false);
}

// Checks one byte only, as the caller's access size is unknown; staying within the window's length
// from there on is up to the caller.
int LATTIX_GetPointerToSpace(LATTIX_Session* session, uint32_t window, uint32_t offset,
                             void** pointer) {
  uint32_t effective = 0;
  const LATTIX_Window* target = lattix::reach(session, window, offset, 1, effective);
  // An I/O window has no mapping to point into, so it fails like a refused access. On failure
  // `*pointer` keeps its old value.
  if (target == nullptr || !target->memory || pointer == nullptr) return 0;
  *pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(target->mappedAddress + effective));
  return 1;
}

}  // extern "C"
