// Registration of the simulated drivers with the device layer, which the simulated back end's
// probe (backend_probe.cpp) does when the device layer chooses it; nothing registers when the
// library merely loads, so a program that loads the simulator for its front-end view still
// reaches a real card.
#pragma once

namespace sim {

// Each returns true when every name was registered (false when another driver holds one).
bool registerKpciDriver();
bool registerCountingDrivers();

}  // namespace sim
