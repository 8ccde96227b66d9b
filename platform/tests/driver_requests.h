// Requests to the kernel PCI driver's device name as the back ends' tests make them, and what the
// back end says meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/device.h"
#include "platform/kpci.h"

namespace platform_test {

inline PLATFORM_HANDLE openDriver() {
  return platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                              PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                              PLATFORM_FLAG_OVERLAPPED);
}

template <typename Record>
uint32_t request(PLATFORM_HANDLE driver, uint32_t code, Record& record) {
  uint32_t status = KPCI_STATUS_UNSET;
  uint32_t returned = 0;
  platform_device_io_control(driver, code, &record, sizeof record, &status, sizeof status,
                             &returned);
  return status;
}

// What the back end says on standard error while `act` runs.
template <typename Act>
std::string saidDuring(Act act) {
  testing::internal::CaptureStderr();
  act();
  return testing::internal::GetCapturedStderr();
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace platform_test
