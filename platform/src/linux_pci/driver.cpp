// The Linux back end as the device layer sees it: the kernel PCI driver's device name, its open
// arguments and the request convention (record in place, 4-byte status word out), answered by the
// same rules as the simulated driver. No exception leaves these entry points.
#include <atomic>
#include <cstring>

#include "kernel.h"
#include "linux_pci.h"
#include "platform/device.h"

namespace platform::linux_pci {

namespace {

// A connection keeps the tree it was opened on.
struct Connection {
  uint64_t id;
  Sysfs sysfs;
};

bool acceptsOpen(uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags) {
  return access == PLATFORM_GENERIC_READ && share == (PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE) &&
         disposition == PLATFORM_OPEN_EXISTING && flags == PLATFORM_FLAG_OVERLAPPED;
}

int openConnection(void* /*context*/, uint32_t access, uint32_t share, uint32_t disposition,
                   uint32_t flags, void** connection) {
  static std::atomic<uint64_t> nextId{1};
  if (!acceptsOpen(access, share, disposition, flags)) return 0;
  try {
    *connection = new Connection{nextId++, Sysfs()};
    return 1;
  } catch (...) {
    return 0;
  }
}

void closeConnection(void* /*context*/, void* handle) {
  auto* connection = static_cast<Connection*>(handle);
  try {
    Kernel::instance().connectionClosed(connection->id);
  } catch (...) {
    // What could not be undone goes when the process ends.
  }
  delete connection;
}

// Runs a handler on an aligned copy of the caller's record and copies the result back; a record
// of the wrong size is refused untouched.
template <typename Record, typename Handler>
uint32_t inPlace(void* in, uint32_t inSize, Handler&& handler) {
  if (in == nullptr || inSize != sizeof(Record)) return KPCI_STATUS_INVALID_RECORD;
  Record record;
  std::memcpy(&record, in, sizeof record);
  const uint32_t status = handler(record);
  std::memcpy(in, &record, sizeof record);
  return status;
}

// False for a code that the driver does not know.
bool answer(Connection& c, uint32_t code, void* in, uint32_t size, uint32_t* status) {
  Kernel& k = Kernel::instance();
  const Sysfs& tree = c.sysfs;
  switch (code) {
    case KPCI_REQUEST_VERSION:
      *status = inPlace<KpciVersion>(in, size, [&](auto& r) { return k.version(r); });
      return true;
    case KPCI_REQUEST_PCI_SCAN:
      *status = inPlace<KpciScan>(in, size, [&](auto& r) { return k.scan(tree, r); });
      return true;
    case KPCI_REQUEST_CARD_INFO:
      *status = inPlace<KpciCardInfo>(in, size, [&](auto& r) { return k.cardInfo(tree, r); });
      return true;
    case KPCI_REQUEST_REGISTER_CARD:
      *status = inPlace<KpciRegistration>(
          in, size, [&](auto& r) { return k.registerCard(tree, c.id, r); });
      return true;
    case KPCI_REQUEST_UNREGISTER_CARD:
      *status = inPlace<KpciRegistration>(in, size, [&](auto& r) { return k.unregisterCard(r); });
      return true;
    case KPCI_REQUEST_CONFIG_ACCESS:
      *status = inPlace<KpciConfigAccess>(in, size, [&](auto& r) { return k.configAccess(tree, r); });
      return true;
    case KPCI_REQUEST_TRANSFER:
      *status = inPlace<KpciTransfer>(in, size, [&](auto& r) { return k.transfer(r); });
      return true;
    case KPCI_REQUEST_DMA_LOCK:
      *status = inPlace<KpciDma>(in, size, [&](auto& r) { return k.lockDma(r); });
      return true;
    case KPCI_REQUEST_DMA_UNLOCK:
      *status = inPlace<KpciDma>(in, size, [&](auto& r) { return k.unlockDma(r); });
      return true;
    case KPCI_REQUEST_INT_ENABLE:
      *status = inPlace<KpciInterrupt>(in, size, [&](auto& r) { return k.enableInterrupt(r); });
      return true;
    case KPCI_REQUEST_INT_DISABLE:
      *status = inPlace<KpciInterrupt>(in, size, [&](auto& r) { return k.disableInterrupt(r); });
      return true;
    case KPCI_REQUEST_INT_WAIT:
      *status = inPlace<KpciInterrupt>(in, size, [&](auto& r) { return k.waitInterrupt(r); });
      return true;
    default:
      return false;
  }
}

int ioControl(void* /*context*/, void* handle, uint32_t code, void* in, uint32_t inSize,
              void* out, uint32_t outSize, uint32_t* returned) {
  if (out == nullptr || outSize < sizeof(uint32_t)) return 0;
  uint32_t status = KPCI_STATUS_UNSET;
  try {
    if (!answer(*static_cast<Connection*>(handle), code, in, inSize, &status)) return 0;
  } catch (...) {
    status = KPCI_STATUS_FAILED;
  }
  std::memcpy(out, &status, sizeof status);
  *returned = sizeof status;
  return 1;
}

}  // namespace

bool anyCardWithIds(uint32_t vendorId, uint32_t deviceId) {
  try {
    std::string problem;
    const auto devices = Sysfs().scan(vendorId, deviceId, &problem);
    return devices && !devices->empty();
  } catch (...) {
    return false;
  }
}

bool registerDriver() {
  const PlatformDriver driver{nullptr, openConnection, ioControl, closeConnection};
  return platform_register_driver(KPCI_DEVICE_NAME, &driver) == 1;
}

}  // namespace platform::linux_pci
