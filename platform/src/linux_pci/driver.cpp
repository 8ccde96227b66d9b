// The Linux back ends as the device layer sees them: the kernel PCI driver's device name, its open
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
#include "sysfs_card.h"
#include "vfio_card.h"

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

int openConnection(void* /*kernel*/, uint32_t access, uint32_t share, uint32_t disposition,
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

void closeConnection(void* kernel, void* handle) {
  auto* connection = static_cast<Connection*>(handle);
  try {
    static_cast<Kernel*>(kernel)->connectionClosed(connection->id);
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
    return code == KPCI_REQUEST_DMA_LOCK ? k.lockDma(c.id, r) : k.unlockDma(r);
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

int ioControl(void* kernel, void* handle, uint32_t code, void* in, uint32_t inSize, void* out,
              uint32_t outSize, uint32_t* returned) {
  if (out == nullptr || outSize < sizeof(uint32_t)) return 0;
  uint32_t status = KPCI_STATUS_UNSET;
  try {
    Answers answers{*static_cast<Kernel*>(kernel), *static_cast<Connection*>(handle)};
    if (!kpci::answer(code, in, inSize, &status, answers)) return 0;
  } catch (...) {
    status = KPCI_STATUS_FAILED;
  }
  std::memcpy(out, &status, sizeof status);
  *returned = sizeof status;
  return 1;
}

// A back end's driver for the kernel PCI driver's device name, answered by `kernel`.
bool registerKernel(Kernel& kernel, const char* backEnd) {
  const PlatformDriver driver{&kernel, openConnection, ioControl, closeConnection};
  if (platform_register_driver(KPCI_DEVICE_NAME, &driver) == 1) return true;
  std::fprintf(stderr,
               "bellmor: the %s PCI back end was not registered: another driver of this program "
               "answers to %s\n",
               backEnd, KPCI_DEVICE_NAME);
  return false;
}

// Whether the kernel's tree holds a card with one of the ids for which `serves` holds.
template <typename Serves>
int findsCard(const PlatformPciIds* ids, size_t count, Serves serves) {
  try {
    const Sysfs sysfs;
    std::string problem;
    for (size_t n = 0; n < count; ++n) {
      const auto devices = sysfs.scan(ids[n].vendor_id, ids[n].device_id, &problem);
      if (!devices) continue;
      for (const PciDevice& device : *devices) {
        if (serves(sysfs, device)) return 1;
      }
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

// Never destroyed: registrations may be closed from static destructors.
int installSysfs() {
  static Kernel* kernel =
      new Kernel({"Bellmor Linux PCI back end (sysfs, uio_pci_generic)", SysfsCard::hold});
  return registerKernel(*kernel, "Linux") ? 1 : 0;
}

int installVfio() {
  static Kernel* kernel = new Kernel({"Bellmor Linux PCI back end (VFIO)", VfioCard::hold});
  return registerKernel(*kernel, "VFIO") ? 1 : 0;
}

int findsAnyCard(const PlatformPciIds* ids, size_t count) {
  return findsCard(ids, count, [](const Sysfs&, const PciDevice&) { return true; });
}

int findsVfioCard(const PlatformPciIds* ids, size_t count) {
  return findsCard(ids, count, [](const Sysfs& sysfs, const PciDevice& device) {
    return sysfs.driver(device.location) == kVfioDriver;
  });
}

}  // namespace

const PlatformBackendProbe& vfioProbe() {
  static const PlatformBackendProbe vfio{"vfio", 0, findsVfioCard, installVfio, nullptr};
  return vfio;
}

const PlatformBackendProbe& sysfsProbe() {
  static const PlatformBackendProbe sysfs{"linux", 0, findsAnyCard, installSysfs, nullptr};
  return sysfs;
}

}  // namespace platform::linux_pci
