// state_probe COMMAND: the default machine's state folder as a program sees it, for tests that run
// it as another account. "list" prints the cards; "register" registers the card at 0:10.0 through
// the simulated kernel PCI driver and lets it go again, which writes the card's state. Exit status
// 0 on success, 1 otherwise (the simulator says why on standard error).
#include <cstdio>
#include <cstring>

#include "platform/device.h"
#include "platform/kpci.h"
#include "sim/machine.h"
#include "sim/state_folder.h"

namespace {

template <typename Record>
uint32_t request(PLATFORM_HANDLE device, uint32_t code, Record& record) {
  uint32_t status = KPCI_STATUS_UNSET;
  platform_device_io_control(device, code, &record, sizeof record, &status, sizeof status, nullptr);
  return status;
}

int registerDefaultCard() {
  const PLATFORM_HANDLE device = platform_open_device(
      KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ, PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE,
      PLATFORM_OPEN_EXISTING, PLATFORM_FLAG_OVERLAPPED);
  if (device == PLATFORM_INVALID_HANDLE) return 1;
  KpciRegistration record{};
  record.location = {sim::kDefaultCardLocation.bus, sim::kDefaultCardLocation.slot,
                     sim::kDefaultCardLocation.function};
  bool registered = request(device, KPCI_REQUEST_REGISTER_CARD, record) == KPCI_STATUS_SUCCESS;
  registered =
      registered && request(device, KPCI_REQUEST_UNREGISTER_CARD, record) == KPCI_STATUS_SUCCESS;
  platform_close_device(device);
  return registered ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
    for (const sim::CardEntry& card : sim::listDefaultCards()) {
      std::printf("%s %u:%u.%u\n", card.kind.c_str(), card.location.bus, card.location.slot,
                  card.location.function);
    }
    return sim::defaultMachine()->usable() ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "register") == 0) return registerDefaultCard();
  std::fprintf(stderr, "usage: state_probe list|register\n");
  return 2;
}
