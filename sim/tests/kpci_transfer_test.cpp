// Transfers, interrupts and DMA of the simulated kernel PCI driver, and the trapped mappings.
#include <chrono>
#include <thread>
#include <vector>

#include "kpci_client.h"
#include "platform/mmio.h"

namespace {

using sim_test::MachineTest;
using sim_test::request;

// A region that records its accesses and answers reads with a fixed value.
class RecordingRegion : public sim::Region {
 public:
  // Reads are recorded with value 0, so an expected read entry carries 0 and not the answer. The
  // defaulted comparison lets a test match a whole access at once.
  struct Access {
    bool write;
    uint32_t offset;
    unsigned width;
    uint32_t value;
    bool operator==(const Access&) const = default;
  };
  // The full 32-bit answer is returned whatever the width. Cutting it down is left to the caller,
  // which is how a byte read ends up as 0xD4.
  uint32_t read(uint32_t offset, unsigned width) override {
    accesses.push_back({false, offset, width, 0});
    return answer;
  }
  void write(uint32_t offset, unsigned width, uint32_t value) override {
    accesses.push_back({true, offset, width, value});
  }
  std::vector<Access> accesses;
  // Four different bytes, so a wrong width shows in the result: the low byte is 0xD4 and the low
  // word 0xC3D4.
  uint32_t answer = 0xA1B2C3D4;
};

class TransferTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // 64 ports from 0xD000 end at 0xD03F. A dword at 0xD03C is the last that fits; one at 0xD03D
    // would need 0xD040. The address tables below depend on these bounds.
    ioIndex = card->addResource({sim::ResourceKind::Io, false, 0xD000, 64});
    card->setRegion(ioIndex, ports);
    card->setRegion(sim::bellmor::kRegisterResource, registers);
  }
  // Gives the address that transfer requests expect. It differs from the pointer returned by
  // card->memory(), which the mapped accesses use and which a transfer refuses as not found.
  uint64_t kernelAddress(size_t resource) {
    return info().resources.items[resource].kernel_address;
  }

  size_t ioIndex = 0;
  // The fixture keeps its own pointers to both regions, so a test can inspect the accesses and
  // change the answer while the card uses them.
  std::shared_ptr<RecordingRegion> ports = std::make_shared<RecordingRegion>();
  std::shared_ptr<RecordingRegion> registers = std::make_shared<RecordingRegion>();
};

TEST_F(TransferTest, SingleAccessesReachTheRegionWithTheirWidth) {
  const uint64_t regs = kernelAddress(sim::bellmor::kRegisterResource);
  const struct {
    uint32_t command;
    uint64_t address;
    uint64_t data;
    bool ioRegion;
    RecordingRegion::Access expected;
    // What the record's data field holds after the request. A read leaves the answer cut to the
    // access width. A write leaves the field as it was, even bits that were not sent: 0x1FF stays
    // 0x1FF although the port receives 0xFF.
    uint64_t dataAfter;
  } cases[] = {
      {KPCI_READ_PORT_BYTE, 0xD003, 0, true, {false, 3, 1, 0}, 0xD4},
      {KPCI_READ_PORT_WORD, 0xD004, 0, true, {false, 4, 2, 0}, 0xC3D4},
      {KPCI_READ_PORT_DWORD, 0xD008, 0, true, {false, 8, 4, 0}, 0xA1B2C3D4},
      {KPCI_WRITE_PORT_BYTE, 0xD001, 0x1FF, true, {true, 1, 1, 0xFF}, 0x1FF},
      {KPCI_WRITE_PORT_WORD, 0xD002, 0x12345, true, {true, 2, 2, 0x2345}, 0x12345},
      {KPCI_WRITE_PORT_DWORD, 0xD03C, 0x89ABCDEF, true, {true, 0x3C, 4, 0x89ABCDEF}, 0x89ABCDEF},
      {KPCI_READ_MEM_DWORD, regs + 0xD4, 0, false, {false, 0xD4, 4, 0}, 0xA1B2C3D4},
      {KPCI_WRITE_MEM_DWORD, regs + 0xC4, 0, false, {true, 0xC4, 4, 0}, 0},
  };
  for (const auto& c : cases) {
    auto& region = c.ioRegion ? *ports : *registers;
    // The rows share the two regions, so the log is emptied to make the count of one belong to
    // this row alone.
    region.accesses.clear();
    KpciTransfer t{};
    t.command = c.command;
    t.address = c.address;
    t.data = c.data;
    EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), KPCI_STATUS_SUCCESS) << c.command;
    ASSERT_EQ(region.accesses.size(), 1u) << c.command;
    EXPECT_EQ(region.accesses[0], c.expected) << c.command;
    EXPECT_EQ(uint64_t{t.data}, c.dataAfter) << c.command;
  }
}

TEST_F(TransferTest, BlocksMoveDwordsBetweenTheBufferAndTheCard) {
  uint32_t out[4] = {1, 2, 3, 4};
  KpciTransfer t{};
  t.command = KPCI_WRITE_MEM_BLOCK_DWORDS;
  // The fixture sets no region on this resource, so the block lands in the card's memory, where
  // the test can read it back.
  t.address = kernelAddress(sim::bellmor::kControlResource) + 0x100;
  t.data = reinterpret_cast<uintptr_t>(out);
  t.bytes = sizeof out;
  // With auto_increment the address moves on by 4 for each dword: the values 1 to 4 go to 0x100,
  // 0x104, 0x108 and 0x10C. The byte checks below see the low byte of the first and last dword.
  t.auto_increment = 1;
  EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), KPCI_STATUS_SUCCESS);
  const uint8_t* control = card->memory(sim::bellmor::kControlResource);
  EXPECT_EQ(control[0x100], 1);
  EXPECT_EQ(control[0x10C], 4);

  uint32_t in[4] = {};
  // The record is reused, so the address, byte count and auto_increment of the write also apply to
  // this read.
  t.command = KPCI_READ_MEM_BLOCK_DWORDS;
  t.data = reinterpret_cast<uintptr_t>(in);
  EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(in[3], 4u);

  // Port blocks without auto-increment stay on one port.
  t.command = KPCI_WRITE_PORT_BLOCK_DWORDS;
  t.address = 0xD010;
  t.data = reinterpret_cast<uintptr_t>(out);
  t.auto_increment = 0;
  EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), KPCI_STATUS_SUCCESS);
  // 16 bytes make four dword accesses, and the last one still has offset 0x10 because the port did
  // not advance.
  ASSERT_EQ(ports->accesses.size(), 4u);
  EXPECT_EQ(ports->accesses[3], (RecordingRegion::Access{true, 0x10, 4, 4}));
  t.command = KPCI_READ_PORT_BLOCK_DWORDS;
  t.auto_increment = 1;
  t.data = reinterpret_cast<uintptr_t>(in);
  EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), KPCI_STATUS_SUCCESS);
  // Four dwords from 0x10 with auto_increment end at 0x10 + 3 * 4 = 0x1C.
  EXPECT_EQ(ports->accesses.back().offset, 0x1Cu);
  EXPECT_EQ(in[0], 0xA1B2C3D4u);
}

// Separates three refusals: an address range that no resource covers fully, a block size that is
// not a multiple of four (6 bytes at a valid address), and an unknown command (99) at a valid
// address.
TEST_F(TransferTest, AddressesOutsideEveryResourceAndBadCommandsAreRefused) {
  const uint64_t regs = kernelAddress(sim::bellmor::kRegisterResource);
  uint32_t buffer[2] = {};
  const struct {
    uint32_t command;
    uint64_t address;
    uint32_t bytes;
    uint32_t status;
  } cases[] = {
      {KPCI_READ_MEM_DWORD, reinterpret_cast<uintptr_t>(card->memory(2)), 0, KPCI_STATUS_NOT_FOUND},
      {KPCI_READ_MEM_DWORD, regs + 0xFD, 0, KPCI_STATUS_NOT_FOUND},
      {KPCI_READ_PORT_DWORD, 0xD03D, 0, KPCI_STATUS_NOT_FOUND},
      {KPCI_READ_PORT_BYTE, 0xC000, 0, KPCI_STATUS_NOT_FOUND},
      {KPCI_READ_MEM_BLOCK_DWORDS, regs + 0xF8, 16, KPCI_STATUS_NOT_FOUND},
      {KPCI_READ_MEM_BLOCK_DWORDS, regs, 6, KPCI_STATUS_INVALID_RECORD},
      {99, regs, 0, KPCI_STATUS_FAILED},
  };
  for (const auto& c : cases) {
    KpciTransfer t{};
    t.command = c.command;
    t.address = c.address;
    t.bytes = c.bytes;
    t.auto_increment = 1;
    // Block commands take data as a pointer to the caller's buffer, while single accesses take it
    // as the value. Rows without a byte count therefore keep 0.
    if (c.bytes != 0) t.data = reinterpret_cast<uintptr_t>(buffer);
    EXPECT_EQ(request(device, KPCI_REQUEST_TRANSFER, t), c.status) << c.command << " " << c.address;
  }
  // This covers the block at 0xF8 too: its first dword lies inside the resource, yet nothing is
  // read, so the whole range must be checked before the first access.
  EXPECT_TRUE(registers->accesses.empty());
}

TEST_F(TransferTest, MappedAccessesReachTheRegionWithoutARequest) {
  // Starts the request count from zero, so the check below proves that the mapped accesses sent no
  // request.
  machine->clearTrace();
  const auto base = reinterpret_cast<uintptr_t>(card->memory(sim::bellmor::kRegisterResource));
  platform_mmio_write8(base + 0x78, 0xA5);
  EXPECT_EQ(platform_mmio_read32(base + 0x1C), 0xA1B2C3D4u);
  const std::vector<RecordingRegion::Access> expected = {{true, 0x78, 1, 0xA5},
                                                         {false, 0x1C, 4, 0}};
  EXPECT_EQ(registers->accesses, expected);
  EXPECT_EQ(machine->requestCount(), 0u);
  // A raw pointer write bypasses the model and lands in the buffer.
  card->memory(sim::bellmor::kRegisterResource)[0x10] = 0x5A;
  EXPECT_EQ(registers->accesses.size(), 2u);
}

// The driver holds the machine while it serves a request or runs an interrupt's commands on
// another thread; a mapped access meanwhile must wait instead of changing the card under it.
TEST_F(TransferTest, MappedAccessWaitsWhileTheDriverWorksOnTheCard) {
  const auto base = reinterpret_cast<uintptr_t>(card->memory(sim::bellmor::kRegisterResource));
  // Stands in for a driver at work by holding the same mutex that a mapped access has to take.
  std::unique_lock driverBusy(machine->mutex());
  std::thread program([base] { platform_mmio_write32(base + 0xC4, 0); });
  // Gives the other thread time to reach its access. If it starts late the check still holds,
  // since no access may appear while the mutex is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(registers->accesses.empty());
  // Must come before the join: the thread waits for this mutex, so joining first would never
  // return.
  driverBusy.unlock();
  program.join();
  EXPECT_EQ(registers->accesses.size(), 1u);
}

class InterruptTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    registration = registerCard(device);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a zero
    // handle.
    ASSERT_NE(registration.handle, 0u);
    // The bridge library's two commands: read register 0xD4, write 0 to register 0xC4.
    const uint64_t regs =
        registration.resources.items[sim::bellmor::kRegisterResource].kernel_address;
    commands[0] = {regs + 0xD4, 0, KPCI_READ_MEM_DWORD, 4, 0, 0};
    commands[1] = {regs + 0xC4, 0, KPCI_WRITE_MEM_DWORD, 4, 0, 0};
    record.handle = registration.resources.items[0].interrupt_handle;
    record.options = 3;
    record.commands = reinterpret_cast<uintptr_t>(commands);
    record.command_count = 2;
  }

  KpciRegistration registration{};
  // Members and not locals, because record.commands holds their address. The driver runs them at
  // an interrupt, and a finished wait leaves the value read in commands[0].data.
  KpciTransfer commands[2]{};
  KpciInterrupt record{};
};

TEST_F(InterruptTest, RaisedInterruptRunsTheCommandsAndTheWaitReportsIt) {
  ASSERT_EQ(request(device, KPCI_REQUEST_INT_ENABLE, record), KPCI_STATUS_SUCCESS);
  // Drops earlier accesses, so the comparison sees just what the interrupt's commands did, in
  // their order.
  registers->accesses.clear();
  card->raiseInterrupt();  // no waiter yet: counted as lost, the next wait returns at once
  const std::vector<RecordingRegion::Access> expected = {{false, 0xD4, 4, 0}, {true, 0xC4, 4, 0}};
  EXPECT_EQ(registers->accesses, expected);

  PLATFORM_HANDLE waitConnection = sim_test::openKpci();
  EXPECT_EQ(request(waitConnection, KPCI_REQUEST_INT_WAIT, record), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(record.interrupt_count, 1u);
  EXPECT_EQ(record.lost_count, 1u);
  EXPECT_EQ(record.stopped, 0u);
  EXPECT_EQ(uint64_t{commands[0].data}, 0xA1B2C3D4u);

  // A wait in progress ends at the next interrupt, found by a waiter this time.
  std::thread raiser([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Changed before the interrupt is raised, so 0x77 in commands[0].data can come only from the
    // second run and not from the first.
    registers->answer = 0x77;
    card->raiseInterrupt();
  });
  EXPECT_EQ(request(waitConnection, KPCI_REQUEST_INT_WAIT, record), KPCI_STATUS_SUCCESS);
  raiser.join();
  EXPECT_EQ(record.interrupt_count, 2u);
  // The total rises to 2 but the lost count stays at 1, because this interrupt found a waiter.
  EXPECT_EQ(record.lost_count, 1u);
  EXPECT_EQ(uint64_t{commands[0].data}, 0x77u);
  platform_close_device(waitConnection);
}

TEST_F(InterruptTest, DisableEndsAPendingWaitWithStoppedSet) {
  ASSERT_EQ(request(device, KPCI_REQUEST_INT_ENABLE, record), KPCI_STATUS_SUCCESS);
  // The waiter gets its own copy, since the wait writes its results into the record while this
  // thread goes on using the original.
  KpciInterrupt waited = record;
  std::thread waiter([&] {
    PLATFORM_HANDLE c = sim_test::openKpci();
    request(c, KPCI_REQUEST_INT_WAIT, waited);
    platform_close_device(c);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  KpciInterrupt disable = record;
  EXPECT_EQ(request(device, KPCI_REQUEST_INT_DISABLE, disable), KPCI_STATUS_SUCCESS);
  // The join comes before the checks because the other thread fills in the waited record until its
  // request returns.
  waiter.join();
  EXPECT_NE(waited.stopped, 0u);
  EXPECT_EQ(waited.interrupt_count, 0u);
  // After the disable a wait returns at once, and interrupts no longer run the commands.
  registers->accesses.clear();
  card->raiseInterrupt();
  EXPECT_TRUE(registers->accesses.empty());
  EXPECT_EQ(request(device, KPCI_REQUEST_INT_WAIT, waited), KPCI_STATUS_SUCCESS);
  EXPECT_NE(waited.stopped, 0u);
  KpciInterrupt unknown{};
  unknown.handle = 9999;
  EXPECT_EQ(request(device, KPCI_REQUEST_INT_ENABLE, unknown), KPCI_STATUS_NOT_FOUND);
}

TEST_F(MachineTest, DmaLockAllocatesABufferWithItsPageListAndUnlockFreesIt) {
  KpciDma dma{};
  dma.options = 1;
  // 12388 bytes need four pages: three full ones of 4096 and a last one of 100, as the page list
  // must show.
  dma.bytes = 3 * 4096 + 100;
  ASSERT_EQ(request(device, KPCI_REQUEST_DMA_LOCK, dma), KPCI_STATUS_SUCCESS);
  ASSERT_NE(dma.handle, 0u);
  ASSERT_NE(uint64_t{dma.user_address}, 0u);
  EXPECT_EQ(dma.user_address % 4096, 0u);
  ASSERT_EQ(dma.page_count, 4u);
  EXPECT_EQ(dma.pages[0].length, 4096u);
  EXPECT_EQ(dma.pages[3].length, 100u);
  EXPECT_EQ(uint64_t{dma.pages[1].physical}, dma.pages[0].physical + 4096);
  reinterpret_cast<uint8_t*>(dma.user_address)[dma.bytes - 1] = 0xEE;  // the buffer is usable
  EXPECT_EQ(request(device, KPCI_REQUEST_DMA_UNLOCK, dma), KPCI_STATUS_SUCCESS);
  // The first unlock gave up the handle, so the same record is no longer found.
  EXPECT_EQ(request(device, KPCI_REQUEST_DMA_UNLOCK, dma), KPCI_STATUS_NOT_FOUND);

  // The two sizes just outside the range: nothing at all, and one byte more than the page list can
  // describe. Both must leave the handle at 0.
  const uint32_t refusedSizes[] = {0, KPCI_MAX_DMA_PAGES * 4096 + 1};
  for (uint32_t bytes : refusedSizes) {
    KpciDma refused{};
    refused.options = 1;
    refused.bytes = bytes;
    EXPECT_EQ(request(device, KPCI_REQUEST_DMA_LOCK, refused), KPCI_STATUS_FAILED);
    EXPECT_EQ(refused.handle, 0u);
  }
}

}  // namespace
