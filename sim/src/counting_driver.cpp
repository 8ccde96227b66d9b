// The older counting driver ("\\.\LATTIXDRV.VXD" and/or "\\.\LATTIXDRV"): it answers only the
// count request, reporting the count the machine's fault switches give.
//
// Count request 0x22200B: a 24-byte buffer, given as both input and output, whose first bytes
// hold the address of a 24-byte block: 4 bytes on a 32-bit system, 8 bytes (the whole pointer)
// here on 64-bit; the rest is zero. The block holds the vendor id at byte 4 and the device id at
// byte 8; the driver writes the card count at byte 12.
#include <cstring>

#include "connection.h"
#include "drivers.h"
#include "platform/device.h"
#include "platform/kpci.h"

namespace sim {

namespace {

constexpr uint32_t kCountBufferSize = 24;
constexpr size_t kCountOffset = 12;

bool answersTo(const char* name, const Faults& faults) {
  if (!faults.countingDriverPresent) return false;
  const bool vxd = std::strcmp(name, kCountingDriverVxdName) == 0;
  switch (faults.countingDriverNames) {
    case CountingDriverNames::Vxd:
      return vxd;
    case CountingDriverNames::Plain:
      return !vxd;
    case CountingDriverNames::Both:
      return true;
  }
  return false;
}

int openCounting(void* context, uint32_t access, uint32_t share, uint32_t disposition,
                 uint32_t flags, void** connection) {
  const char* name = static_cast<const char*>(context);
  auto machine = currentMachine();
  const bool accepted = answersTo(name, machine->faults()) && access == PLATFORM_ACCESS_NONE &&
                        share == PLATFORM_SHARE_NONE && disposition == PLATFORM_CREATE_NEW &&
                        flags == PLATFORM_FLAG_DELETE_ON_CLOSE;
  *connection = openConnection(std::move(machine), name, accepted);
  return *connection != nullptr;
}

int ioControlCounting(void* /*context*/, void* handle, uint32_t code, void* in, uint32_t inSize,
                      void* out, uint32_t outSize, uint32_t* returned) {
  auto* connection = static_cast<Connection*>(handle);
  recordRequest(*connection, code, inSize);
  if (code != LATTIXDRV_REQUEST_COUNT || in == nullptr || out == nullptr ||
      inSize != kCountBufferSize || outSize != kCountBufferSize) {
    return 0;
  }
  uint8_t* block = nullptr;
  std::memcpy(&block, in, sizeof block);
  if (block == nullptr) return 0;
  const uint32_t count = connection->machine->faults().countingDriverCount;
  std::memcpy(block + kCountOffset, &count, sizeof count);
  *returned = kCountBufferSize;
  return 1;
}

void closeCounting(void* /*context*/, void* handle) {
  closeConnection(static_cast<Connection*>(handle));
}

}  // namespace

bool registerCountingDrivers() {
  bool all = true;
  for (const char* name : {kCountingDriverVxdName, kCountingDriverPlainName}) {
    const PlatformDriver driver{const_cast<char*>(name), openCounting, ioControlCounting,
                                closeCounting};
    all = platform_register_driver(name, &driver) == 1 && all;
  }
  return all;
}

}  // namespace sim
