/*
 * Registers both driver sets, trying the second even when the first fails.
 */
#include "drivers.h"

extern "C" __attribute__((visibility("default"))) int bellmor_sim_register_drivers(void) {
  const bool kpci = sim::registerKpciDriver();
  const bool counting = sim::registerCountingDrivers();
  return kpci && counting ? 1 : 0;
}
