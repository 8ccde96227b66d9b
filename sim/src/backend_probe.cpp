// The simulated machine as a driver back end: the probe that the device layer finds in this
// module (platform/backends.h). It stands in when no other back end finds a card, installs the
// simulated drivers, and offers the front ends' calls (sim/frontend_view.h).
#include <cstdio>
#include <cstring>

#include "connection.h"
#include "drivers.h"
#include "platform/backends.h"
#include "platform/c_boundary.h"
#include "sim/card_kinds.h"
#include "sim/frontend_view.h"
#include "sim/state_folder.h"

namespace sim {
namespace {

int installDrivers() {
  const bool kpci = registerKpciDriver();
  const bool counting = registerCountingDrivers();
  if (!kpci || !counting)
    std::fprintf(stderr,
                 "bellmor: the simulated drivers were not all registered: another driver of this "
                 "program answers to one of their names\n");
  return 1;  // the machine serves whatever names it holds
}

int install() {
  return platform::contain(kDriverLibrary, "registering the drivers", 0, installDrivers);
}

const frontend::FrontEnd kFrontEnd{frontend::readMachine, frontend::meterReading, listDefaultCards,
                                   addDefaultCard,        resetDefaultMachine,    cardKinds};

const void* findInterface(const char* name) {
  return std::strcmp(name, frontend::kInterfaceName) == 0 ? &kFrontEnd : nullptr;
}

const PlatformBackendProbe kProbe{frontend::kBackendName, 1, nullptr, install, findInterface};

}  // namespace
}  // namespace sim

extern "C" __attribute__((visibility("default"))) const PlatformBackendProbe*
platform_backend_probe(void) {
  return &sim::kProbe;
}
