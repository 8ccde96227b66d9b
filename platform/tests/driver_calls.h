// Opening the kernel PCI driver's device name and making one request of it, as the bridge library
// does: for the back ends' tests and for the fuzz targets, which have no test framework.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/kpci.h"

namespace platform_test {

// With the open arguments that the bridge library gives the driver.
inline PLATFORM_HANDLE openDriver() {
  return platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                              PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                              PLATFORM_FLAG_OVERLAPPED);
}

// The request's status as the driver set it.
template <typename Record>
uint32_t request(PLATFORM_HANDLE driver, uint32_t code, Record& record) {
  uint32_t status = KPCI_STATUS_UNSET;
  uint32_t returned = 0;
  platform_device_io_control(driver, code, &record, sizeof record, &status, sizeof status,
                             &returned);
  return status;
}

}  // namespace platform_test
