// The Linux back end as the device layer sees it: the kernel PCI driver's device name, its open
// arguments and the request convention (record in place, 4-byte status word out), answered by the
// same rules as the simulated driver. No exception leaves these entry points.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel.h"
#include "linux_pci.h"
#include "platform/device.h"
#include "platform/kpci_requests.h"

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

// The requests for the kernel, one overload per record type.
struct Answers {
  Kernel& k;
  Connection& c;

  uint32_t operator()(uint32_t, KpciVersion& r) { return k.version(r); }
  uint32_t operator()(uint32_t, KpciScan& r) { return k.scan(c.sysfs, r); }
  uint32_t operator()(uint32_t, KpciCardInfo& r) { return k.cardInfo(c.sysfs, r); }
  uint32_t operator()(uint32_t code, KpciRegistration& r) {
    return code == KPCI_REQUEST_REGISTER_CARD ? k.registerCard(c.sysfs, c.id, r)
                                              : k.unregisterCard(r);
  }
  uint32_t operator()(uint32_t, KpciConfigAccess& r) { return k.configAccess(c.sysfs, r); }
  uint32_t operator()(uint32_t, KpciTransfer& r) { return k.transfer(r); }
  uint32_t operator()(uint32_t code, KpciDma& r) {
    return code == KPCI_REQUEST_DMA_LOCK ? k.lockDma(r) : k.unlockDma(r);
  }
  uint32_t operator()(uint32_t code, KpciInterrupt& r) {
    switch (code) {
      case KPCI_REQUEST_INT_ENABLE:
        return k.enableInterrupt(r);
      case KPCI_REQUEST_INT_DISABLE:
        return k.disableInterrupt(r);
      default:
        return k.waitInterrupt(r);
    }
  }
};

int ioControl(void* /*context*/, void* handle, uint32_t code, void* in, uint32_t inSize, void* out,
              uint32_t outSize, uint32_t* returned) {
  if (out == nullptr || outSize < sizeof(uint32_t)) return 0;
  uint32_t status = KPCI_STATUS_UNSET;
  try {
    Answers answers{Kernel::instance(), *static_cast<Connection*>(handle)};
    if (!kpci::answer(code, in, inSize, &status, answers)) return 0;
  } catch (...) {
    status = KPCI_STATUS_FAILED;
  }
  std::memcpy(out, &status, sizeof status);
  *returned = sizeof status;
  return 1;
}

// The probe's questions: a card with one of the ids in the kernel's tree, and registering the
// driver for the kernel PCI driver's device name.
int findsCard(const PlatformPciIds* ids, size_t count) {
  try {
    const Sysfs sysfs;
    std::string problem;
    for (size_t n = 0; n < count; ++n) {
      const auto devices = sysfs.scan(ids[n].vendor_id, ids[n].device_id, &problem);
      if (devices && !devices->empty()) return 1;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

int install() {
  const PlatformDriver driver{nullptr, openConnection, ioControl, closeConnection};
  if (platform_register_driver(KPCI_DEVICE_NAME, &driver) == 1) return 1;
  std::fprintf(stderr,
               "bellmor: the Linux PCI back end was not registered: another driver of this "
               "program answers to %s\n",
               KPCI_DEVICE_NAME);
  return 0;
}

}  // namespace

const PlatformBackendProbe& probe() {
  static const PlatformBackendProbe linuxPci{"linux", 0, findsCard, install, nullptr};
  return linuxPci;
}

}  // namespace platform::linux_pci
