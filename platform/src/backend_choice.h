// The choice of the process's driver back end, made once, at the first open of a device name that
// no driver answers (see platform/device.h).
#pragma once

// Chooses the back end and registers its drivers; later calls do nothing.
void platform_choose_backend();
