#include "drivers.h"

#include "connection.h"
#include "platform/c_boundary.h"

extern "C" __attribute__((visibility("default"))) int bellmor_sim_register_drivers(void) {
  return platform::contain(sim::kDriverLibrary, "registering the drivers", 0, [] {
    const bool kpci = sim::registerKpciDriver();
    const bool counting = sim::registerCountingDrivers();
    return kpci && counting ? 1 : 0;
  });
}
