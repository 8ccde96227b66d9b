// Opens card 0 of the process's driver back end (the default simulated machine, or a fake sysfs
// tree when the environment chooses the Linux back end), says "held" and keeps it until standard
// input closes; then closes the session. Exit status 0 when the card was held.
#include <cstdio>

#include "lattix.h"
#include "sim/bellmor_pci.h"

int main() {
  LATTIX_CountCards(sim::kBellmorVendorId, sim::kBellmorDeviceId);
  LATTIX_Session* session = nullptr;
  int32_t code = 0;
  if (!LATTIX_Open(&session, sim::kBellmorVendorId, sim::kBellmorDeviceId, 0, 0, &code)) {
    std::printf("failed %d\n", code);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  LATTIX_Close(session);
  return 0;
}
