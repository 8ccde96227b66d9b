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
#include "platform/kpci_requests.h"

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

// The requests for the machine's kernel, one overload per record type. Each runs under the
// machine's lock except the interrupt wait, which blocks and takes the lock itself.
struct Answers {
  Connection& c;

  KpciKernel& kernel() { return c.machine->kernel(); }
  auto locked() { return std::lock_guard(c.machine->mutex()); }

  uint32_t operator()(uint32_t, KpciVersion& r) {
    auto lock = locked();
    return kernel().version(r);
  }
  uint32_t operator()(uint32_t, KpciScan& r) {
    auto lock = locked();
    return kernel().scan(r);
  }
  uint32_t operator()(uint32_t, KpciCardInfo& r) {
    auto lock = locked();
    return kernel().cardInfo(r);
  }
  uint32_t operator()(uint32_t code, KpciRegistration& r) {
    auto lock = locked();
    return code == KPCI_REQUEST_REGISTER_CARD ? kernel().registerCard(c.id, r)
                                              : kernel().unregisterCard(r);
  }
  uint32_t operator()(uint32_t, KpciConfigAccess& r) {
    auto lock = locked();
    return kernel().configAccess(r);
  }
  uint32_t operator()(uint32_t, KpciTransfer& r) {
    auto lock = locked();
    return kernel().transfer(r);
  }
  uint32_t operator()(uint32_t code, KpciDma& r) {
    auto lock = locked();
    return code == KPCI_REQUEST_DMA_LOCK ? kernel().lockDma(c.id, r) : kernel().unlockDma(r);
  }
  uint32_t operator()(uint32_t code, KpciInterrupt& r) {
    if (code == KPCI_REQUEST_INT_WAIT) return kernel().waitInterrupt(r);
    auto lock = locked();
    return code == KPCI_REQUEST_INT_ENABLE ? kernel().enableInterrupt(r)
                                           : kernel().disableInterrupt(r);
  }
};

int ioControlKpci(void* /*context*/, void* handle, uint32_t code, void* in, uint32_t inSize,
                  void* out, uint32_t outSize, uint32_t* returned) {
  auto* connection = static_cast<Connection*>(handle);
  recordRequest(*connection, code, inSize);
  if (out == nullptr || outSize < sizeof(uint32_t)) return 0;
  uint32_t status = KPCI_STATUS_UNSET;
  Answers answers{*connection};
  if (!platform::kpci::answer(code, in, inSize, &status, answers)) return 0;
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
