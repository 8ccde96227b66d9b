// Requests to the kernel PCI driver's device name as the back ends' tests make them, and what the
// back end says meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver_calls.h"

namespace platform_test {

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
