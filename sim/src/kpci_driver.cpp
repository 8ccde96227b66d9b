// The simulated kernel PCI driver as the device layer sees it: "\\.\WINDRVR6", its open
// arguments, the request convention (record in place, 4-byte status word out) and the trace.
// The device layer has it registered when it chooses the simulated machine.
#include <cstring>
#include <mutex>

#include "connection.h"
#include "drivers.h"
#include "kpci_kernel.h"
#include "platform/device.h"
#include "platform/kpci.h"

namespace sim {

namespace {

bool acceptsOpen(uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags) {
  return access == PLATFORM_GENERIC_READ && share == (PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE) &&
         disposition == PLATFORM_OPEN_EXISTING && flags == PLATFORM_FLAG_OVERLAPPED;
}

int openKpci(void* /*context*/, uint32_t access, uint32_t share, uint32_t disposition,
             uint32_t flags, void** connection) {
  auto machine = currentMachine();
  const bool accepted =
      !machine->faults().noDriver && acceptsOpen(access, share, disposition, flags);
  *connection = openConnection(std::move(machine), KPCI_DEVICE_NAME, accepted);
  return *connection != nullptr;
}

void closeKpci(void* /*context*/, void* handle) {
  auto* connection = static_cast<Connection*>(handle);
  {
    std::lock_guard lock(connection->machine->mutex());
    connection->machine->kernel().connectionClosed(connection->id);
  }
  closeConnection(connection);
}

// Runs a handler on a copy of the caller's record (which need not be aligned for its type) and
// copies the result back. A record of the wrong size is refused untouched.
template <typename Record, typename Handler>
uint32_t onRecord(void* in, uint32_t inSize, Handler handler) {
  if (in == nullptr || inSize != sizeof(Record)) return KPCI_STATUS_INVALID_RECORD;
  Record record;
  std::memcpy(&record, in, sizeof record);
  const uint32_t status = handler(record);
  std::memcpy(in, &record, sizeof record);
  return status;
}

// False for a code this driver does not know.
bool dispatch(Connection& c, uint32_t code, void* in, uint32_t inSize, uint32_t* status) {
  KpciKernel& k = c.machine->kernel();
  if (code == KPCI_REQUEST_INT_WAIT) {  // blocks: takes the machine's lock itself
    *status = onRecord<KpciInterrupt>(in, inSize, [&](auto& r) { return k.waitInterrupt(r); });
    return true;
  }
  std::lock_guard lock(c.machine->mutex());
  switch (code) {
    case KPCI_REQUEST_VERSION:
      *status = onRecord<KpciVersion>(in, inSize, [&](auto& r) { return k.version(r); });
      return true;
    case KPCI_REQUEST_PCI_SCAN:
      *status = onRecord<KpciScan>(in, inSize, [&](auto& r) { return k.scan(r); });
      return true;
    case KPCI_REQUEST_CARD_INFO:
      *status = onRecord<KpciCardInfo>(in, inSize, [&](auto& r) { return k.cardInfo(r); });
      return true;
    case KPCI_REQUEST_REGISTER_CARD:
      *status =
          onRecord<KpciRegistration>(in, inSize, [&](auto& r) { return k.registerCard(c.id, r); });
      return true;
    case KPCI_REQUEST_UNREGISTER_CARD:
      *status =
          onRecord<KpciRegistration>(in, inSize, [&](auto& r) { return k.unregisterCard(r); });
      return true;
    case KPCI_REQUEST_CONFIG_ACCESS:
      *status = onRecord<KpciConfigAccess>(in, inSize, [&](auto& r) { return k.configAccess(r); });
      return true;
    case KPCI_REQUEST_TRANSFER:
      *status = onRecord<KpciTransfer>(in, inSize, [&](auto& r) { return k.transfer(r); });
      return true;
    case KPCI_REQUEST_DMA_LOCK:
      *status = onRecord<KpciDma>(in, inSize, [&](auto& r) { return k.lockDma(c.id, r); });
      return true;
    case KPCI_REQUEST_DMA_UNLOCK:
      *status = onRecord<KpciDma>(in, inSize, [&](auto& r) { return k.unlockDma(r); });
      return true;
    case KPCI_REQUEST_INT_ENABLE:
      *status = onRecord<KpciInterrupt>(in, inSize, [&](auto& r) { return k.enableInterrupt(r); });
      return true;
    case KPCI_REQUEST_INT_DISABLE:
      *status = onRecord<KpciInterrupt>(in, inSize, [&](auto& r) { return k.disableInterrupt(r); });
      return true;
    default:
      return false;
  }
}

int ioControlKpci(void* /*context*/, void* handle, uint32_t code, void* in, uint32_t inSize,
                  void* out, uint32_t outSize, uint32_t* returned) {
  auto* connection = static_cast<Connection*>(handle);
  recordRequest(*connection, code, inSize);
  if (out == nullptr || outSize < sizeof(uint32_t)) return 0;
  uint32_t status = KPCI_STATUS_UNSET;
  if (!dispatch(*connection, code, in, inSize, &status)) return 0;
  std::memcpy(out, &status, sizeof status);
  *returned = sizeof status;
  return 1;
}

}  // namespace

bool registerKpciDriver() {
  const PlatformDriver driver{nullptr, openKpci, ioControlKpci, closeKpci};
  return platform_register_driver(KPCI_DEVICE_NAME, &driver) == 1;
}

}  // namespace sim
