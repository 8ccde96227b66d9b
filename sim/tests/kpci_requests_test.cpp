// The simulated kernel PCI driver's requests: open arguments, record sizes, discovery, card
// info, registration and configuration access, and the trace of what reached it.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kpci_client.h"

namespace {

using sim::TraceEvent;
using sim_test::MachineTest;
using sim_test::request;

// Sends requests through the platform device calls to the simulated PCI driver and checks the
// status word, the returned record and the effect on the machine. The fixture installs a machine
// with one card and opens a connection; tests then add cards, switch faults on or open further
// connections. A request that is carried out writes its status, while one that is not leaves the
// preset value, and several tests depend on that difference. Registrations belong to the
// connection that made them, and the trace shows what reached the driver.
TEST_F(MachineTest, OpenArgumentsOtherThanTheBridgeLibrarysAreRefused) {
  // Each row departs from the arguments of openKpci in one place: access, share mode, disposition,
  // then flags.
  const struct {
    uint32_t access, share, disposition, flags;
  } refused[] = {
      {PLATFORM_GENERIC_READ | PLATFORM_GENERIC_WRITE, 3, PLATFORM_OPEN_EXISTING,
       PLATFORM_FLAG_OVERLAPPED},
      {PLATFORM_GENERIC_READ, PLATFORM_SHARE_READ, PLATFORM_OPEN_EXISTING,
       PLATFORM_FLAG_OVERLAPPED},
      {PLATFORM_GENERIC_READ, 3, PLATFORM_CREATE_NEW, PLATFORM_FLAG_OVERLAPPED},
      {PLATFORM_GENERIC_READ, 3, PLATFORM_OPEN_EXISTING, 0},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(platform_open_device("\\\\.\\windrvr6", r.access, r.share, r.disposition, r.flags),
              PLATFORM_INVALID_HANDLE);
  }
  sim::Faults faults;
  // With this fault even the correct arguments fail. Together with the four rows above that makes
  // five failed opens, none of which is counted.
  faults.noDriver = true;
  machine->setFaults(faults);
  EXPECT_EQ(sim_test::openKpci(), PLATFORM_INVALID_HANDLE);
  EXPECT_EQ(machine->openCount(), 1u);  // only the fixture's connection
}

TEST_F(MachineTest, VersionAndItsFault) {
  KpciVersion version{};
  EXPECT_EQ(request(device, KPCI_REQUEST_VERSION, version), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(version.version, sim::kDriverVersion);
  EXPECT_GT(std::strlen(version.description), 0u);
  sim::Faults faults;
  // The fault changes only the number reported. The request itself still succeeds, so rejecting an
  // old driver is left to the caller.
  faults.driverVersion = KPCI_MINIMUM_VERSION - 1;
  machine->setFaults(faults);
  EXPECT_EQ(request(device, KPCI_REQUEST_VERSION, version), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(version.version, KPCI_MINIMUM_VERSION - 1);
}

TEST_F(MachineTest, RecordOfTheWrongSizeIsRefusedUntouched) {
  KpciVersion version{};
  // The record is four bytes short. The driver recognises the request and answers with an error
  // status, but must not write into a record whose size it does not accept.
  EXPECT_EQ(request(device, KPCI_REQUEST_VERSION, version, sizeof version - 4),
            KPCI_STATUS_INVALID_RECORD);
  EXPECT_EQ(version.version, 0u);
  // An unknown request is not carried out at all; the status stays preset.
  EXPECT_EQ(request(device, 0x12345678, version), KPCI_STATUS_UNSET);
}

// A scan for the Bellmor ids; its status is checked.
KpciScan scanForBellmorIds(PLATFORM_HANDLE device) {
  // Zero-initialised so that a count seen afterwards was written by the driver.
  KpciScan scan{};
  scan.vendor_id = sim::bellmor::kVendorId;
  scan.device_id = sim::bellmor::kDeviceId;
  EXPECT_EQ(request(device, KPCI_REQUEST_PCI_SCAN, scan), KPCI_STATUS_SUCCESS);
  return scan;
}

TEST_F(MachineTest, ScanFindsCardsOfTheIdsInLocationOrder) {
  machine->addCard(sim_test::bellmorPciCard({0, 2, 0}));
  // This card has the same device id as the Bellmor cards and differs only in its vendor id, so
  // the scan must match both.
  machine->addCard(std::make_unique<sim::Card>(0x1234, 0x0200, sim::PciLocation{0, 1, 0}));
  machine->addCard(sim_test::bellmorPciCard({1, 0, 0}));
  KpciScan scan = scanForBellmorIds(device);
  ASSERT_EQ(scan.count, 3u);
  EXPECT_EQ(scan.cards[0].location.slot, 2u);
  EXPECT_EQ(scan.cards[1].location.slot, 5u);
  // Bus is compared before slot: the card at bus 1, slot 0 comes after slot 5 on bus 0.
  EXPECT_EQ(scan.cards[2].location.bus, 1u);
  // The record still holds three results from the first scan, so the driver has to reset the count
  // when nothing matches.
  scan.device_id = 0x0201;
  ASSERT_EQ(request(device, KPCI_REQUEST_PCI_SCAN, scan), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(scan.count, 0u);
}

TEST_F(MachineTest, ReplacedCardsStayValidForTheMachinesLifeButLeaveTheBus) {
  // The fixture's card, fetched as a raw pointer before the swap. The machine has to keep replaced
  // cards alive, because callers may still hold such pointers.
  sim::Card* replaced = machine->cards().at(0);
  std::vector<std::unique_ptr<sim::Card>> cards;
  cards.push_back(sim_test::bellmorPciCard({0, 6, 0}));
  std::string error;
  ASSERT_TRUE(machine->replaceCards(std::move(cards), &error)) << error;
  // The pointer handed out earlier still reaches a live card (the sanitizer build checks).
  EXPECT_EQ(replaced->location(), (sim::PciLocation{0, 5, 0}));
  // The low half is the vendor id, 0x11B0, and the high half the device id, 0x0200.
  EXPECT_EQ(replaced->readConfig32(0x00), 0x020011B0u);
  replaced->raiseInterrupt();  // reaches no driver any more
  // Being alive is not being on the bus: the lookup by location and the scan below must both miss
  // the old card.
  EXPECT_EQ(machine->findCard({0, 5, 0}), nullptr);
  KpciScan scan = scanForBellmorIds(device);
  ASSERT_EQ(scan.count, 1u);
  EXPECT_EQ(scan.cards[0].location.slot, 6u);
}

TEST_F(MachineTest, CardInfoGivesTheResourceListWithDistinctKernelAndUserAddresses) {
  const KpciCardInfo record = info();
  ASSERT_EQ(record.resources.count, 4u);
  const KpciItem* items = record.resources.items;
  EXPECT_EQ(items[0].kind, KPCI_ITEM_INTERRUPT);
  EXPECT_EQ(uint64_t{items[0].base}, sim::bellmor::kInterruptLine);
  // Item 0 is the interrupt, so memory item i is compared with entry i - 1 here but with
  // card->memory(i) on the card, whose numbering also starts at 1.
  const uint64_t bases[] = {0xF0000000, 0xF0100000, 0xF0200000};
  const uint32_t lengths[] = {0x100000, 256, 0x1000};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(items[i].kind, KPCI_ITEM_MEMORY);
    EXPECT_EQ(uint64_t{items[i].base}, bases[i - 1]);
    EXPECT_EQ(items[i].length, lengths[i - 1]);
    EXPECT_EQ(uint64_t{items[i].user_address}, reinterpret_cast<uintptr_t>(card->memory(i)));
    EXPECT_EQ(items[i].user_address % 4096, 0u);
    // Kernel and user addresses must differ, so that code which confuses the two fails here
    // instead of working by accident.
    EXPECT_NE(uint64_t{items[i].kernel_address}, uint64_t{items[i].user_address});
    EXPECT_NE(uint64_t{items[i].kernel_address}, 0u);
  }
  EXPECT_NE(uint64_t{items[1].kernel_address}, uint64_t{items[2].kernel_address});
  KpciCardInfo missing{};
  // No card sits at this location; the request reports that and leaves the resource list empty.
  missing.location = {7, 7, 7};
  EXPECT_EQ(request(device, KPCI_REQUEST_CARD_INFO, missing), KPCI_STATUS_NOT_FOUND);
  EXPECT_EQ(missing.resources.count, 0u);
}

TEST_F(MachineTest, RegistrationLocksTheCardUntilUnregistered) {
  uint32_t status = 0;
  KpciRegistration first = registerCard(device, &status);
  EXPECT_EQ(status, KPCI_STATUS_SUCCESS);
  ASSERT_NE(first.handle, 0u);
  // Only the interrupt item receives an interrupt handle; memory items keep 0.
  EXPECT_NE(first.resources.items[0].interrupt_handle, 0u);
  EXPECT_EQ(first.resources.items[1].interrupt_handle, 0u);

  // A second session, on its own connection, is refused while the first holds the card.
  PLATFORM_HANDLE other = sim_test::openKpci();
  // registerCard reads the card info over the fixture's connection and sends only the registration
  // over the other one, so the refusal concerns the registration alone.
  KpciRegistration second = registerCard(other, &status);
  EXPECT_EQ(status, KPCI_STATUS_REFUSED);
  EXPECT_EQ(second.handle, 0u);

  EXPECT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, first), KPCI_STATUS_SUCCESS);
  // The handle is spent after the first unregister, and a second use is reported as not found.
  EXPECT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, first), KPCI_STATUS_NOT_FOUND);
  second = registerCard(other, &status);
  EXPECT_NE(second.handle, 0u);
  // Closing the connection undoes its registration, as the kernel does for a closed handle.
  platform_close_device(other);
  // The other connection never unregistered, so a nonzero handle here shows that closing it
  // released the card.
  EXPECT_NE(registerCard(device).handle, 0u);
}

TEST_F(MachineTest, RegistrationWithoutInterruptItemsAndItsRefusalFault) {
  KpciRegistration record{};
  const KpciCardInfo resources = info();
  record.location = resources.location;
  record.resources = resources.resources;
  record.resources.items[0].kind = KPCI_ITEM_NONE;  // interrupt not wanted
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, record), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(record.resources.items[0].interrupt_handle, 0u);
  // The card must be free again before the steps below; otherwise the refusal at the end could
  // come from this registration instead of the fault.
  EXPECT_EQ(request(device, KPCI_REQUEST_UNREGISTER_CARD, record), KPCI_STATUS_SUCCESS);

  // An item the card does not have is not registered.
  KpciRegistration forged = record;
  // The card's first memory region is at 0xF0000000, so this base matches none of its items and
  // the whole registration is rejected.
  forged.resources.items[1].base = 0xE0000000;
  EXPECT_EQ(request(device, KPCI_REQUEST_REGISTER_CARD, forged), KPCI_STATUS_INVALID_RECORD);
  EXPECT_EQ(forged.handle, 0u);

  sim::Faults faults;
  faults.refuseRegistration = true;
  machine->setFaults(faults);
  uint32_t status = 0;
  EXPECT_EQ(registerCard(device, &status).handle, 0u);
  EXPECT_EQ(status, KPCI_STATUS_REFUSED);
}

TEST_F(MachineTest, ConfigurationAccessReadsAndWritesOnlyWritableBits) {
  uint32_t word = 0;
  KpciConfigAccess access{};
  access.location = sim_test::toRecord(card->location());
  // The record carries the address of the caller's word, and the driver reads or writes through
  // it. The word must therefore outlive each request.
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.bytes = 4;
  access.read = 1;
  access.offset = 0x00;
  EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(word, 0x020011B0u);

  access.read = 0;
  // Offset 0x18 is a PCI base address register. Its low eight bits cannot be written, as fits a
  // 256-byte region, so 0x12345678 is stored as 0x12345600.
  access.offset = 0x18;
  word = 0x12345678;
  EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(card->readConfig32(0x18), 0x12345600u);
  access.offset = 0x08;  // class and revision are read-only
  // The word still holds 0x12345678. Writing it to read-only bits counts as success and changes
  // nothing, so a caller learns the result only by reading back.
  EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(card->readConfig32(0x08), 0x11800001u);

  // In turn: a four-byte access off a four-byte boundary, a two-byte access, and an offset just
  // past the 256 bytes of configuration space.
  const struct { uint32_t offset, bytes; } malformed[] = {{0x02, 4}, {0x04, 2}, {0x100, 4}};
  for (const auto& m : malformed) {
    access.offset = m.offset;
    access.bytes = m.bytes;
    EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_INVALID_RECORD)
        << m.offset;
  }

  sim::Faults faults;
  faults.failConfigAccess = true;
  machine->setFaults(faults);
  access.offset = 0x00;
  access.bytes = 4;
  access.read = 1;
  // Cleared first, so that a failed read which still filled the buffer would show up below.
  word = 0;
  EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_FAILED);
  EXPECT_EQ(word, 0u);
}

// A card whose configuration space fails inside the model on every read.
class FailingConfigCard : public sim::Card {
 public:
  using sim::Card::Card;
  // The exception text matters: the test below looks for it in the error output.
  uint32_t readConfig32(uint32_t) override { throw std::runtime_error("model fault"); }
};

// An exception thrown in the model must be caught at the driver's boundary. It is logged and
// leaves the status unset, unlike the configuration fault above, which is carried out and answers
// with a failure status.
TEST_F(MachineTest, AFailureInsideTheMachineFailsTheRequestInsteadOfLeavingTheDriver) {
  const sim::PciLocation location{0, 7, 0};
  machine->addCard(std::make_unique<FailingConfigCard>(0x1234, 0x5678, location));
  uint32_t word = 0;
  KpciConfigAccess access{};
  access.location = sim_test::toRecord(location);
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.bytes = 4;
  access.read = 1;
  // Capturing has to begin before the request, because the message is written while it runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(request(device, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_UNSET)
      << "the request is not carried out";
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("bellmor-sim: a PCI driver request failed: model fault"), std::string::npos)
      << errors;
  // The driver and the machine's lock are still usable.
  KpciVersion version{};
  EXPECT_EQ(request(device, KPCI_REQUEST_VERSION, version), KPCI_STATUS_SUCCESS);
}

TEST_F(MachineTest, TraceRecordsConnectionsAndRequestsWithTheirSizes) {
  // Also drops the fixture's own open, so the counts at the end cover only the connection made
  // here.
  machine->clearTrace();
  // A configuration write the bridge library's way: its own connection, a read, a write.
  PLATFORM_HANDLE c = sim_test::openKpci();
  uint32_t word = 0;
  KpciConfigAccess access{};
  access.location = sim_test::toRecord(card->location());
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.bytes = 4;
  access.offset = 0x54;
  access.read = 1;
  request(c, KPCI_REQUEST_CONFIG_ACCESS, access);
  // The word still holds what the read returned, so this write puts the same value back.
  access.read = 0;
  request(c, KPCI_REQUEST_CONFIG_ACCESS, access);
  platform_close_device(c);

  const auto trace = machine->trace();
  // One open, two requests and one close, in the order they were made.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].kind, TraceEvent::Kind::Open);
  EXPECT_EQ(trace[0].device, KPCI_DEVICE_NAME);
  EXPECT_EQ(trace[1].kind, TraceEvent::Kind::Request);
  EXPECT_EQ(trace[1].code, KPCI_REQUEST_CONFIG_ACCESS);
  EXPECT_EQ(trace[1].recordSize, sizeof(KpciConfigAccess));
  EXPECT_EQ(trace[3].kind, TraceEvent::Kind::Close);
  EXPECT_EQ(machine->openCount(KPCI_DEVICE_NAME), 1u);
  EXPECT_EQ(machine->requestCount(KPCI_REQUEST_CONFIG_ACCESS), 2u);
  EXPECT_EQ(machine->closeCount(), 1u);
}

TEST_F(MachineTest, TraceKeepsOnlyTheLatestEvents) {
  machine->clearTrace();
  const size_t extra = 10;
  // Events are recorded directly on the machine, numbered from 0 in their code field. Ten more
  // than the capacity are added, so codes 0 to 9 must be dropped and the oldest one left is 10.
  for (size_t i = 0; i < sim::Machine::kTraceCapacity + extra; ++i) {
    TraceEvent event;
    event.kind = TraceEvent::Kind::Request;
    event.code = static_cast<uint32_t>(i);
    machine->record(event);
  }
  const auto trace = machine->trace();
  ASSERT_EQ(trace.size(), sim::Machine::kTraceCapacity);
  EXPECT_EQ(trace.front().code, extra);
  EXPECT_EQ(trace.back().code, sim::Machine::kTraceCapacity + extra - 1);
}

}  // namespace
