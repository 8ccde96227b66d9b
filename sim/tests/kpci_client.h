// Test helpers: a connection to the simulated kernel PCI driver that sends records the way the
// bridge library does, and a machine with one card of the Bellmor PCI layout installed for the
// test's life.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/device.h"
#include "platform/kpci.h"
#include "sim/bellmor/bellmor_pci.h"
#include "sim/machine.h"

namespace sim_test {

inline PLATFORM_HANDLE openKpci() {
  return platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                              PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                              PLATFORM_FLAG_OVERLAPPED);
}

// One request; the status word, or KPCI_STATUS_UNSET when the call itself failed.
template <typename Record>
uint32_t request(PLATFORM_HANDLE device, uint32_t code, Record& record,
                 uint32_t size = sizeof(Record)) {
  uint32_t status = KPCI_STATUS_UNSET;
  platform_device_io_control(device, code, &record, size, &status, sizeof status, nullptr);
  return status;
}

inline std::unique_ptr<sim::Card> bellmorPciCard(sim::PciLocation location) {
  auto card =
      std::make_unique<sim::Card>(sim::bellmor::kVendorId, sim::bellmor::kDeviceId, location);
  sim::bellmor::configurePci(*card);
  return card;
}

inline KpciLocation toRecord(const sim::PciLocation& l) {
  return {l.bus, l.slot, l.function};
}

// Installs an in-memory machine with one Bellmor-layout card at 0:5.0 and opens a connection.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine = std::make_shared<sim::Machine>();
    card = machine->addCard(bellmorPciCard({0, 5, 0}));
    sim::installMachine(machine);
    device = openKpci();
    ASSERT_NE(device, PLATFORM_INVALID_HANDLE);
  }
  void TearDown() override {
    platform_close_device(device);
    sim::installDefaultMachine();
  }

  KpciCardInfo info() {
    KpciCardInfo record{};
    record.location = toRecord(card->location());
    EXPECT_EQ(request(device, KPCI_REQUEST_CARD_INFO, record), KPCI_STATUS_SUCCESS);
    return record;
  }

  // Registers the card with its resource list; the handle is 0 when refused.
  KpciRegistration registerCard(PLATFORM_HANDLE on, uint32_t* status = nullptr) {
    KpciRegistration record{};
    const KpciCardInfo resources = info();
    record.location = resources.location;
    record.resources = resources.resources;
    const uint32_t s = request(on, KPCI_REQUEST_REGISTER_CARD, record);
    if (status != nullptr) *status = s;
    return record;
  }

  std::shared_ptr<sim::Machine> machine;
  sim::Card* card = nullptr;
  PLATFORM_HANDLE device = PLATFORM_INVALID_HANDLE;
};

}  // namespace sim_test
