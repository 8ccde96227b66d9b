// Configuration-space functions. Each call opens a driver connection of its own and reaches only
// the aligned 32-bit word that holds its first byte; narrower writes read, modify and write back
// that whole word.
#include "config_access.h"

#include "driver_requests.h"
#include "lattix.h"
#include "library_state.h"
#include "session.h"

namespace lattix {
namespace {

constexpr uint32_t kByteMask = 0xFF;
constexpr uint32_t kWordMask = 0xFFFF;
constexpr uint32_t kDWordMask = 0xFFFFFFFF;
// Returned by a write whose driver connection could not be opened, while an inactive library or a
// null session gives -1.
constexpr int32_t kNoRequestStatus = static_cast<int32_t>(KPCI_STATUS_UNSET);

// Serves both directions: the request carries the address of `word`, which the driver fills on a
// read and takes the value from on a write. The word must therefore stay alive until the request
// returns.
uint32_t configRequest(PLATFORM_HANDLE connection, const KpciLocation& location,
                       uint32_t alignedOffset, uint32_t* word, bool read) {
  KpciConfigAccess access{};
  access.location = location;
  access.buffer = reinterpret_cast<uintptr_t>(word);
  access.offset = alignedOffset;
  access.bytes = 4;
  access.read = read ? 1 : 0;
  return kpciRequest(connection, KPCI_REQUEST_CONFIG_ACCESS, access);
}

uint32_t aligned(uint32_t offset) {
  return offset & ~3u;
}
// Bit position of the addressed byte within its aligned word: offset 0x46 belongs to the word at
// 0x44 and gives a shift of 16.
uint32_t shiftOf(uint32_t offset) {
  return 8 * (offset & 3u);
}

// Returns 0 on failure too, so a caller cannot tell that from a register holding 0. Bytes beyond
// the aligned word read as 0: with 0x44332211 in the word, a 16-bit read gives 0x4433 at offset 2
// but 0x0044 at offset 3.
uint32_t readConfig(const LATTIX_Session* session, uint32_t offset, uint32_t mask) {
  if (!libraryActive() || session == nullptr) return 0;
  PLATFORM_HANDLE connection = openKpciConnectionOrReport();
  if (connection == PLATFORM_INVALID_HANDLE) return 0;
  const uint32_t word = readConfigWord(connection, session->location, aligned(offset));
  closeDevice(connection);
  return (word >> shiftOf(offset)) & mask;
}

int32_t writeConfig(const LATTIX_Session* session, uint32_t offset, uint32_t mask, int value) {
  if (!libraryActive() || session == nullptr) return -1;
  PLATFORM_HANDLE connection = openKpciConnectionOrReport();
  if (connection == PLATFORM_INVALID_HANDLE) return kNoRequestStatus;
  const uint32_t shift = shiftOf(offset);
  uint32_t word = readConfigWord(connection, session->location, aligned(offset));
  word = (word & ~(mask << shift)) | ((static_cast<uint32_t>(value) & mask) << shift);
  const uint32_t status = writeConfigWord(connection, session->location, aligned(offset), word);
  closeDevice(connection);
  return static_cast<int32_t>(status);
}

}  // namespace

uint32_t readConfigWord(PLATFORM_HANDLE connection, const KpciLocation& location,
                        uint32_t alignedOffset) {
  // Starting from 0 gives the result for a request that leaves the word unfilled, as the status is
  // not passed on.
  uint32_t word = 0;
  configRequest(connection, location, alignedOffset, &word, true);
  return word;
}

uint32_t writeConfigWord(PLATFORM_HANDLE connection, const KpciLocation& location,
                         uint32_t alignedOffset, uint32_t value) {
  // The driver takes the value from this function's own parameter, so the caller's variable is
  // never exposed to the request.
  return configRequest(connection, location, alignedOffset, &value, false);
}

}  // namespace lattix

using lattix::kByteMask;
using lattix::kDWordMask;
using lattix::kWordMask;

extern "C" {

uint8_t LATTIX_ReadConfigByte(LATTIX_Session* session, uint32_t offset) {
  return static_cast<uint8_t>(lattix::readConfig(session, offset, kByteMask));
}

uint16_t LATTIX_ReadConfigWord(LATTIX_Session* session, uint32_t offset) {
  return static_cast<uint16_t>(lattix::readConfig(session, offset, kWordMask));
}

uint32_t LATTIX_ReadConfigDWord(LATTIX_Session* session, uint32_t offset) {
  // The full mask does not reach into the next word: at offset 1 the result is the upper three
  // bytes, moved down, with a zero on top.
  return lattix::readConfig(session, offset, kDWordMask);
}

int32_t LATTIX_WriteConfigByte(LATTIX_Session* session, uint32_t offset, int value) {
  return lattix::writeConfig(session, offset, kByteMask, value);
}

int32_t LATTIX_WriteConfigWord(LATTIX_Session* session, uint32_t offset, int value) {
  return lattix::writeConfig(session, offset, kWordMask, value);
}

int32_t LATTIX_WriteConfigDWord(LATTIX_Session* session, uint32_t offset, int value) {
  return lattix::writeConfig(session, offset, kDWordMask, value);
}

}  // extern "C"
