// Loading the library of the default drivers (the simulated machine) on demand.
#pragma once

// Loads libBellmorSim.so once per process, from this library's own folder or else the loader's
// search path; its drivers register themselves as it loads. Later calls do nothing.
void platform_load_default_drivers();
