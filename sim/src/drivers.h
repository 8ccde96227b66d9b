// Registration of the simulated drivers with the device layer. The device layer calls
// bellmor_sim_register_drivers (exported by this library) when it chooses the simulated machine
// as the process's driver back end; nothing registers when the library merely loads, so a program
// that links the simulator for its front-end view still reaches a real card.
#pragma once

namespace sim {

// Each returns true when every name was registered (false when another driver holds one).
bool registerKpciDriver();
bool registerCountingDrivers();

}  // namespace sim
