// The Linux back end's answers to the kernel PCI driver's requests, over a fake sysfs tree.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "driver_requests.h"
#include "fake_sysfs.h"
#include "platform/device.h"
#include "platform/kpci.h"
#include "platform/mmio.h"

namespace platform_test {
namespace {

// Selects the Linux back end for the whole test program. Google Test sets up its global
// environments before the first test, so the variable is in place before a fixture opens the
// driver.
class LinuxBackEnd : public ::testing::Environment {
 public:
  void SetUp() override { setenv(PLATFORM_BACKEND_ENV, "linux", 1); }
};

// Initialized before main runs, which registers the environment in time. Google Test takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new LinuxBackEnd);

// Gives each test a fresh tree with one card at 0000:00:10.0 and an open connection to the driver.
// The tree is a member, so it is made before SetUp and removed after TearDown: the connection is
// closed while its files are still there.
class LinuxPciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.addBellmorCard();
    driver = openDriver();
    ASSERT_NE(driver, PLATFORM_INVALID_HANDLE);
  }
  void TearDown() override { platform_close_device(driver); }

  KpciScan scan(uint32_t vendor = kBellmorVendor, uint32_t device = kBellmorDevice) {
    KpciScan record{};
    record.vendor_id = vendor;
    record.device_id = device;
    EXPECT_EQ(request(driver, KPCI_REQUEST_PCI_SCAN, record), KPCI_STATUS_SUCCESS);
    return record;
  }
  // Asks the driver for the card's resources and hands them back unchanged in a new registration,
  // so the items agree with the card until a test alters one. The handle starts at 0, which lets a
  // test see whether a request has set it.
  KpciRegistration cardRegistration(const KpciLocation& location) {
    KpciCardInfo info{};
    info.location = location;
    EXPECT_EQ(request(driver, KPCI_REQUEST_CARD_INFO, info), KPCI_STATUS_SUCCESS);
    KpciRegistration registration{};
    registration.location = location;
    registration.resources = info.resources;
    return registration;
  }

  FakeSysfs tree;
  PLATFORM_HANDLE driver = PLATFORM_INVALID_HANDLE;
};

TEST_F(LinuxPciTest, ScanFindsTheCardsWithTheIdsInBusSlotFunctionOrder) {
  tree.addBellmorCard("0001:00:01.0");  // a second PCI domain sorts after the first
  tree.addBellmorCard("0000:03:00.0");
  tree.addBellmorCard("0000:00:02.1");
  tree.addDevice("0000:00:02.0", 0x8086, 0x1234, {}, 0);
  tree.addDevice("0000:00:04.0", kBellmorVendor, 0x0201, {}, 0);
  const KpciScan found = scan();
  ASSERT_EQ(found.count, 4u);
  // The domain counts above the bus number, so 0001:00:01.0 appears as bus 0x100 and sorts last.
  // The devices at 00:02.0 and 00:04.0 are absent because their ids do not both match.
  const KpciLocation expected[] = {{0, 2, 1}, {0, 0x10, 0}, {3, 0, 0}, {0x100, 1, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(found.cards[i].location.bus, expected[i].bus) << i;
    EXPECT_EQ(found.cards[i].location.slot, expected[i].slot) << i;
    EXPECT_EQ(found.cards[i].location.function, expected[i].function) << i;
    EXPECT_EQ(found.cards[i].vendor_id, kBellmorVendor);
  }
  EXPECT_EQ(scan(0x8086, 0x1234).count, 1u);
}

// Only folders named as the kernel names devices count: another spelling would alias a location.
TEST_F(LinuxPciTest, ScanSkipsFoldersNotNamedAsTheKernelNamesDevices) {
  // Each folder holds a complete card, so only its name can keep it out. In order: a one-digit
  // slot, an upper-case digit, a slot above 0x1F, a function above 7, a five-digit domain, a
  // trailing letter, a letter that is not hexadecimal, and a dash in place of a colon.
  for (const char* name : {"0000:00:1.0", "0000:00:0A.0", "0000:00:20.0", "0000:00:01.8",
                           "00000:00:01.0", "0000:00:01.0x", "x000:00:01.0", "0000-00:01.0"}) {
    tree.addBellmorCard(name);
  }
  const KpciScan found = scan();
  ASSERT_EQ(found.count, 1u);
  EXPECT_EQ(found.cards[0].location.slot, 0x10u);
}

TEST_F(LinuxPciTest, CardInfoListsTheInterruptThenTheRegistersInUse) {
  tree.addDevice("0000:00:05.0", 0x1234, 0x5678, {{1, 0xE000, 0x20, true}, {4, 0xF1000000, 0x4000}},
                 0);
  KpciCardInfo info{};
  info.location = {0, 0x10, 0};
  ASSERT_EQ(request(driver, KPCI_REQUEST_CARD_INFO, info), KPCI_STATUS_SUCCESS);
  // One interrupt and three registers. The unused register 1 leaves no gap, so an item's index is
  // not its register's number.
  ASSERT_EQ(info.resources.count, 4u);
  const KpciItem& line = info.resources.items[0];
  EXPECT_EQ(line.kind, KPCI_ITEM_INTERRUPT);
  EXPECT_EQ(line.base, 11u);
  const uint64_t bases[] = {0xF0000000, 0xF0100000, 0xF0200000};
  const uint32_t lengths[] = {0x100000, 256, 0x1000};
  for (size_t i = 0; i < 3; ++i) {
    const KpciItem& item = info.resources.items[i + 1];
    EXPECT_EQ(item.kind, KPCI_ITEM_MEMORY);
    EXPECT_EQ(item.base, bases[i]);
    EXPECT_EQ(item.length, lengths[i]);
    EXPECT_EQ(item.user_address, 0u);  // mapped when the card is registered
  }
  // No interrupt line: no interrupt item; an I/O register is listed as ports.
  info = KpciCardInfo{};
  info.location = {0, 5, 0};
  ASSERT_EQ(request(driver, KPCI_REQUEST_CARD_INFO, info), KPCI_STATUS_SUCCESS);
  ASSERT_EQ(info.resources.count, 2u);
  EXPECT_EQ(info.resources.items[0].kind, KPCI_ITEM_IO);
  EXPECT_EQ(info.resources.items[0].base, 0xE000u);
  EXPECT_EQ(info.resources.items[1].kind, KPCI_ITEM_MEMORY);

  info.location = {0, 0x11, 0};
  EXPECT_EQ(request(driver, KPCI_REQUEST_CARD_INFO, info), KPCI_STATUS_NOT_FOUND);
}

TEST_F(LinuxPciTest, RegistrationMapsTheWindowsOverTheirFilesAndHoldsTheCard) {
  KpciRegistration registration = cardRegistration({0, 0x10, 0});
  ASSERT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_SUCCESS);
  ASSERT_NE(registration.handle, 0u);
  // Item 0 is the interrupt and item 1 is register 0, so item 2 is register 2, the 256-byte
  // window.
  const KpciItem& registers = registration.resources.items[2];
  ASSERT_NE(registers.user_address, 0u);
  // One address serves both uses: the direct accesses below go through user_address and the
  // transfers through kernel_address, and both must reach the same file.
  EXPECT_EQ(registers.kernel_address, registers.user_address);
  EXPECT_NE(registration.resources.items[0].interrupt_handle, 0u);

  // The mapping and the file are the same bytes, both ways.
  tree.write32(kBellmorCardName, "resource2", 0x1C, 0xCAFEF00D);
  EXPECT_EQ(platform_mmio_read32(registers.user_address + 0x1C), 0xCAFEF00Du);
  platform_mmio_write32(registers.user_address + 0x84, 0x12345678);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0x84), 0x12345678u);

  // A transfer block reaches the same window; an address outside every window is refused.
  uint32_t block[2] = {0x11111111, 0x22222222};
  KpciTransfer transfer{};
  transfer.address = registers.kernel_address + 0x90;
  transfer.command = KPCI_WRITE_MEM_BLOCK_DWORDS;
  transfer.bytes = sizeof block;
  // With the address advancing, the two dwords go to 0x90 and 0x94. The check reads 0x94, which
  // would still be 0 if both had gone to the first address.
  transfer.auto_increment = 1;
  transfer.data = reinterpret_cast<uintptr_t>(block);
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0x94), 0x22222222u);
  // Eight bytes from 0xFC reach 0x103, while the window ends at 0xFF. The whole block is refused
  // although its first dword would fit.
  transfer.address = registers.kernel_address + 0xFC;  // runs past the 256-byte window
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_NOT_FOUND);
  // A valid address in this process, but one that belongs to no mapped window.
  transfer.address = reinterpret_cast<uintptr_t>(&block[0]);
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_NOT_FOUND);

  // Held: another registration, on another connection or this one, is refused until released.
  PLATFORM_HANDLE other = openDriver();
  // Card information can still be had while the card is held; only registering it is refused.
  KpciRegistration second = cardRegistration({0, 0x10, 0});
  EXPECT_EQ(request(other, KPCI_REQUEST_REGISTER_CARD, second), KPCI_STATUS_REFUSED);
  EXPECT_EQ(second.handle, 0u);
  ASSERT_EQ(request(driver, KPCI_REQUEST_UNREGISTER_CARD, registration), KPCI_STATUS_SUCCESS);
  // The record that was refused is sent again as it is, so a refusal must leave it usable.
  EXPECT_EQ(request(other, KPCI_REQUEST_REGISTER_CARD, second), KPCI_STATUS_SUCCESS);
  EXPECT_NE(second.handle, 0u);
  platform_close_device(other);  // closing the connection gives the card back
  KpciRegistration third = cardRegistration({0, 0x10, 0});
  EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, third), KPCI_STATUS_SUCCESS);
}

TEST_F(LinuxPciTest, RegistrationRefusesForeignItemsShortFilesAndAHiddenConfiguration) {
  KpciRegistration registration = cardRegistration({0, 0x10, 0});
  // Item 1 is register 0, whose real base is 0xF0000000. A record that disagrees with the card is
  // answered as invalid, which is distinct from the refusals below, where the record is right and
  // the card's files are not.
  registration.resources.items[1].base = 0xE0000000;
  EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_INVALID_RECORD);
  // Starts from a fresh record, so that the length is the only thing wrong with it.
  registration = cardRegistration({0, 0x10, 0});
  registration.resources.items[3].length = 0x2000;  // longer than the register
  EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_INVALID_RECORD);
  // A resource file shorter than its register would fault when touched.
  std::filesystem::resize_file(tree.folder(kBellmorCardName) / "resource3", 0x800);
  // Card information still succeeds with the short file; the mismatch comes out only when the card
  // is registered.
  registration = cardRegistration({0, 0x10, 0});
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration),
                                   KPCI_STATUS_REFUSED);
                       }),
                       "resource3 is shorter"));
  EXPECT_EQ(registration.handle, 0u);
  // Back to full length, so that the next refusal can only come from the configuration file.
  std::filesystem::resize_file(tree.folder(kBellmorCardName) / "resource3", 0x1000);
  // Without CAP_SYS_ADMIN the kernel shows 64 bytes of configuration: a session would restore
  // zeros into the words it cannot read, so the card is not held.
  std::filesystem::resize_file(tree.folder(kBellmorCardName) / "config", 64);
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration),
                                   KPCI_STATUS_REFUSED);
                       }),
                       "needs root or the CAP_SYS_ADMIN"));
}

TEST_F(LinuxPciTest, PortsGoThroughTheIoRegistersFile) {
  tree.addDevice("0000:00:05.0", 0x1234, 0x5678, {{1, 0xE000, 0x20, true}}, 0);
  KpciRegistration registration = cardRegistration({0, 5, 0});
  ASSERT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_SUCCESS);
  KpciTransfer transfer{};
  // The ports start at 0xE000, so port 0xE004 is offset 4 in resource1.
  transfer.address = 0xE004;
  transfer.command = KPCI_WRITE_PORT_WORD;
  transfer.data = 0xABCD1234;  // only the word counts
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_SUCCESS);
  // Only two bytes were written and the file began as zeros, so the upper half of the dword reads
  // as 0.
  EXPECT_EQ(tree.read32("0000:00:05.0", "resource1", 4), 0x1234u);
  tree.write32("0000:00:05.0", "resource1", 0x1C, 0x89ABCDEF);
  transfer = KpciTransfer{};
  // Offset 0x1D is the second byte of the dword at 0x1C. Stored low byte first, 0x89ABCDEF is EF
  // CD AB 89, so the byte read is 0xCD.
  transfer.address = 0xE01D;
  transfer.command = KPCI_READ_PORT_BYTE;
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(transfer.data, 0xCDu);
  // A dword at offset 0x1E would take ports up to 0x21, and the last one is 0x1F.
  transfer.address = 0xE01E;
  transfer.command = KPCI_READ_PORT_DWORD;  // past the 32 ports
  EXPECT_EQ(request(driver, KPCI_REQUEST_TRANSFER, transfer), KPCI_STATUS_NOT_FOUND);
}

TEST_F(LinuxPciTest, ConfigurationAccessReadsAndWritesTheConfigFile) {
  KpciConfigAccess access{};
  uint32_t word = 0;
  access.location = {0, 0x10, 0};
  // The buffer travels as a plain address, so the variable must outlive the requests. It receives
  // the data when read is 1 and supplies it when read is 0.
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.offset = 0x00;
  access.bytes = 4;
  access.read = 1;
  ASSERT_EQ(request(driver, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(word, 0x020011B0u);
  word = 0xA5A5A5A5;
  access.offset = 0x40;
  access.read = 0;
  ASSERT_EQ(request(driver, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(tree.read32(kBellmorCardName, "config", 0x40), 0xA5A5A5A5u);
  // Inside the 256 bytes but not on a four-byte boundary, so the record itself is invalid.
  access.offset = 0x42;
  EXPECT_EQ(request(driver, KPCI_REQUEST_CONFIG_ACCESS, access), KPCI_STATUS_INVALID_RECORD);

  // The kernel shows other users only the first 64 bytes: the read fails and says why.
  std::filesystem::resize_file(tree.folder(kBellmorCardName) / "config", 64);
  // Offset 0x50 is 80, beyond the 64 bytes that are left in the file.
  access.offset = 0x50;
  access.read = 1;
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_CONFIG_ACCESS, access),
                                   KPCI_STATUS_FAILED);
                       }),
                       "needs root or the CAP_SYS_ADMIN"));
}

TEST_F(LinuxPciTest, DmaIsRefusedWithAMessage) {
  KpciDma dma{};
  dma.options = 1;
  dma.bytes = 4096;
  // A buffer is for the card registered on the connection; there is none yet.
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_DMA_LOCK, dma), KPCI_STATUS_FAILED);
                       }),
                       "register the card first"));
  KpciRegistration registration = cardRegistration({0, 0x10, 0});
  ASSERT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_SUCCESS);
  // The same record fails for another reason now that a card is registered, so the message is what
  // tells the two cases apart.
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_DMA_LOCK, dma), KPCI_STATUS_FAILED);
                       }),
                       "DMA buffers are not available through the sysfs back end"));
  EXPECT_EQ(dma.handle, 0u);
  // No lock succeeded, so the handle is still 0 and there is nothing to unlock.
  EXPECT_EQ(request(driver, KPCI_REQUEST_DMA_UNLOCK, dma), KPCI_STATUS_NOT_FOUND);
}

// True when `act` returns within 5 s. A call that blocks stays behind on a thread of its own,
// so that the test fails instead of hanging.
template <typename Act>
bool finishesInTime(Act act) {
  // Shared with the thread, because after a timeout this function returns while the thread may
  // still need the promise.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, act] {
    act();
    done->set_value();
  }).detach();
  // A future taken from a promise does not wait when destroyed, unlike one from std::async, so a
  // timeout really does return. Joining the thread would lose that, which is why it is detached.
  return finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// A FIFO, a link to an endless device or an oversized file in place of one of the kernel's files
// is never waited on or read without end, and is said as what it is.
TEST_F(LinuxPciTest, KernelFilesThatAreNotRegularOrTooLongAreRefusedWithoutBlocking) {
  const std::filesystem::path card = tree.folder(kBellmorCardName);
  const struct {
    const char* file;
    const char* stand_in;  // "fifo", "zero" (a link to /dev/zero) or "long"
    const char* said;
  } cases[] = {
      {"vendor", "fifo", "vendor is a FIFO"},
      {"device", "zero", "device is a symbolic link"},
      {"irq", "fifo", "irq is a FIFO"},
      {"resource", "zero", "resource is a symbolic link"},
      {"resource", "long", "resource is longer than the 4096 bytes"},
      {"config", "fifo", "config is a FIFO"},
      {"config", "zero", "config is a symbolic link"},
      {"resource2", "fifo", "resource2 is a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.stand_in);
    const std::filesystem::path file = card / c.file;
    const std::filesystem::path saved = card / "saved";
    // The real file is set aside and put back at the end of the round, so each case has exactly
    // one file out of order.
    std::filesystem::rename(file, saved);
    if (std::string(c.stand_in) == "fifo") {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else if (std::string(c.stand_in) == "zero") {
      std::filesystem::create_symlink("/dev/zero", file);
    } else {
      // The copy begins with the proper text and is then padded with zeros to 8192 bytes, twice
      // the limit, so only its length is at fault.
      std::filesystem::copy_file(saved, file);
      std::filesystem::resize_file(file, 8192);
    }
    std::string said;
    // Every case runs the same series of requests, since the files are not all read by the same
    // one. The statuses are ignored because the case decides which requests fail; the test looks
    // at what was said and at whether the series ended.
    EXPECT_TRUE(finishesInTime([&] {
      said = saidDuring([&] {
        KpciScan found{};
        found.vendor_id = kBellmorVendor;
        found.device_id = kBellmorDevice;
        request(driver, KPCI_REQUEST_PCI_SCAN, found);
        KpciCardInfo info{};
        info.location = {0, 0x10, 0};
        request(driver, KPCI_REQUEST_CARD_INFO, info);
        KpciRegistration registration{};
        registration.location = info.location;
        registration.resources = info.resources;
        // A card left registered would be refused to the next case, which uses the same
        // connection.
        if (request(driver, KPCI_REQUEST_REGISTER_CARD, registration) == KPCI_STATUS_SUCCESS) {
          request(driver, KPCI_REQUEST_UNREGISTER_CARD, registration);
        }
        uint32_t word = 0;
        KpciConfigAccess access{};
        access.location = info.location;
        access.buffer = reinterpret_cast<uintptr_t>(&word);
        access.bytes = 4;
        access.read = 1;
        request(driver, KPCI_REQUEST_CONFIG_ACCESS, access);
      });
    }));
    EXPECT_TRUE(contains(said, c.said)) << said;
    // The advice about rights fits only a configuration cut to 64 bytes; for a FIFO or a link it
    // would send the user after the wrong cause.
    EXPECT_FALSE(contains(said, "CAP_SYS_ADMIN")) << said;
    // This removes the link itself and leaves /dev/zero alone.
    std::filesystem::remove(file);
    std::filesystem::rename(saved, file);
  }
}

// Only a configuration that shows exactly the first 64 bytes is the kernel hiding the rest; an
// empty or otherwise short file is said as it is.
TEST_F(LinuxPciTest, AShortConfigurationIsSaidAsItIs) {
  const std::filesystem::path config = tree.folder(kBellmorCardName) / "config";
  const struct {
    uintmax_t bytes;
    const char* said;
  } cases[] = {
      {0, "config is empty"},
      {100, "config ends after 100 bytes, short of the 256 needed"},
      {64, "the kernel shows this program only the first 64 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The first case empties the file and the later ones grow it again with zeros, so the ids in
    // it are gone. Card information is still expected to succeed, so it must not depend on this
    // file.
    std::filesystem::resize_file(config, c.bytes);
    KpciRegistration registration = cardRegistration({0, 0x10, 0});
    const std::string said = saidDuring([&] {
      EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_REFUSED);
    });
    EXPECT_TRUE(contains(said, c.said)) << said;
    // Checked in both directions: the capability is named at 64 bytes and must not be named at 0
    // or 100.
    EXPECT_EQ(contains(said, "CAP_SYS_ADMIN"), c.bytes == 64) << said;
  }
}

TEST_F(LinuxPciTest, OpensAndRecordsFollowTheDriverConvention) {
  // The arguments are those of openDriver except that write sharing is missing, so the sharing
  // mode alone causes the refusal.
  EXPECT_EQ(platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ, PLATFORM_SHARE_READ,
                                 PLATFORM_OPEN_EXISTING, PLATFORM_FLAG_OVERLAPPED),
            PLATFORM_INVALID_HANDLE);
  KpciVersion version{};
  ASSERT_EQ(request(driver, KPCI_REQUEST_VERSION, version), KPCI_STATUS_SUCCESS);
  EXPECT_GE(version.version, 602u);
  // The request helper takes the size from the record it is given, so this sends 16 bytes as a
  // scan record, too few for one with its list of cards.
  uint32_t shortRecord[4] = {};
  EXPECT_EQ(request(driver, KPCI_REQUEST_PCI_SCAN, shortRecord), KPCI_STATUS_INVALID_RECORD);
  uint32_t status = 0;
  // Called directly because the request helper drops the return value, and for an unknown code it
  // is the call itself that must return 0. The null pointer stands where the helper passes its
  // returned size.
  EXPECT_EQ(platform_device_io_control(driver, 0x12345678, shortRecord, sizeof shortRecord, &status,
                                       sizeof status, nullptr),
            0);
}

}  // namespace
}  // namespace platform_test
