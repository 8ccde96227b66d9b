// Shared helpers for the bridge library's tests: a fresh simulated machine per test, purpose-built
// cards, opening a session with the printed lines captured, and driver-trace counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "lattix.h"
#include "sim/bellmor/bellmor_pci.h"
#include "sim/card.h"
#include "sim/machine.h"

namespace lattix_test {

inline constexpr uint32_t kVendor = sim::bellmor::kVendorId;
inline constexpr uint32_t kDevice = sim::bellmor::kDeviceId;
inline constexpr sim::PciLocation kFirstSlot{0, 5, 0};
inline constexpr sim::PciLocation kSecondSlot{0, 6, 0};

// A card with the Bellmor bridge's identity (interrupt, windows 0, 2 and 3, all plain memory).
std::unique_ptr<sim::Card> bridgeCard(sim::PciLocation location = kFirstSlot);

// A bare card with the Bellmor ids and no resources; tests set its configuration and resources.
std::unique_ptr<sim::Card> bareCard(sim::PciLocation location = kFirstSlot);

// Base register values and resources of the bridge's windows, for purpose-built cards.
void addRegisterWindow(sim::Card& card, uint32_t base = 0xF0100000);  // window 2, memory
void addIoRegisterWindow(sim::Card& card, uint32_t port = 0xD000);    // window 2, I/O
void addControlWindow(sim::Card& card, uint32_t length = 0x1000);     // window 3, memory
void addIoControlWindow(sim::Card& card, uint32_t port = 0xE000);     // window 3, I/O
void addInterrupt(sim::Card& card);

struct OpenResult {
  int ok = 0;
  int32_t code = 0;
  LATTIX_Session* session = nullptr;
  std::string printed;
};

// LATTIX_Open with stdout captured.
OpenResult openCard(uint32_t index = 0, int32_t options = 0);

// Each test runs on a machine of its own, in memory; the card count has set library mode 1.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  sim::Card* add(std::unique_ptr<sim::Card> card);
  // Adds the card, counts, opens it with `options` and expects success.
  LATTIX_Session* openOnlyCard(std::unique_ptr<sim::Card> card, int32_t options = 0);

  size_t requests(uint32_t code) const { return machine_->requestCount(code); }
  size_t requests() const { return machine_->requestCount(); }
  size_t connections() const { return machine_->openCount(); }

  std::shared_ptr<sim::Machine> machine_;
  LATTIX_Session* session_ = nullptr;  // closed by TearDown
};

}  // namespace lattix_test
