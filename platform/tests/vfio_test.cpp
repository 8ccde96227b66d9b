// The VFIO back end without a kernel behind it: where DMA buffers go on the card's side, and what
// it says when a card is not set up for it (a fake sysfs tree). Holding a card, its windows,
// interrupts and DMA are tested in a virtual machine (vm/).
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver_requests.h"
#include "fake_sysfs.h"
#include "linux_pci/iova.h"
#include "linux_pci/trapped_window.h"
#include "linux_pci/vfio_messages.h"
#include "platform/mmio.h"

namespace platform_test {
namespace {

using platform::linux_pci::IovaRange;

// GoogleTest calls SetUp before the first test runs, so the back end is chosen before a test opens
// the driver. The variable is not put back and holds for the rest of the process.
class VfioBackEnd : public ::testing::Environment {
 public:
  void SetUp() override { setenv(PLATFORM_BACKEND_ENV, "vfio", 1); }
};

// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new VfioBackEnd);

constexpr uint64_t kMiB = 0x100000;

// A taken range names its first and last byte, both included: from kMiB to kMiB + 0x0FFF is one
// full page. An empty choice means that no address fits.
struct IovaCase {
  const char* what;
  uint64_t bytes;
  std::vector<IovaRange> taken;
  std::optional<uint64_t> chosen;
};

TEST(IovaChoice, LowestFreePagesAbove1MiBAndBelow4GiB) {
  // The ranges may come unsorted and may overlap. In the gap that is too small, 0x2000 bytes are
  // wanted but only the page at kMiB + 0x1000 is free between the two ranges, so the choice moves
  // on to kMiB + 0x3000. With overlapping ranges the one that reaches furthest counts: the next
  // free page is kMiB + 0x6000, not kMiB + 0x2000, where the second range ends.
  const IovaCase cases[] = {
      {"nothing taken", 4096, {}, kMiB},
      {"a part page takes the whole page", 1, {{kMiB, kMiB + 0x800}}, kMiB + 0x1000},
      {"a gap too small is passed over",
       0x2000,
       {{kMiB + 0x2000, kMiB + 0x2FFF}, {kMiB, kMiB + 0x0FFF}},
       kMiB + 0x3000},
      {"a gap just large enough is used",
       0x1000,
       {{kMiB, kMiB + 0x0FFF}, {kMiB + 0x2000, kMiB + 0x2FFF}},
       kMiB + 0x1000},
      {"overlapping ranges",
       0x1000,
       {{kMiB, kMiB + 0x5FFF}, {kMiB + 0x1000, kMiB + 0x1FFF}},
       kMiB + 0x6000},
      {"the interrupt window is passed over",
       0x1000,
       {{kMiB, 0xFEDFFFFF}, {0xFEE00000, 0xFEEFFFFF}},
       0xFEF00000},
      {"the last page below 4 GiB", 0x1000, {{kMiB, 0xFFFFEFFF}}, 0xFFFFF000},
      {"no room below 4 GiB", 0x2000, {{kMiB, 0xFFFFEFFF}}, std::nullopt},
      {"everything taken", 1, {{0, UINT64_MAX}}, std::nullopt},
      {"nothing to map", 0, {}, std::nullopt},
  };
  for (const IovaCase& c : cases) {
    EXPECT_EQ(platform::linux_pci::chooseIova(c.bytes, c.taken), c.chosen) << c.what;
  }
}

TEST(IovaChoice, TheKernelsReservedRegionsAndTheInterruptWindowAreTaken) {
  const std::vector<IovaRange> ranges = platform::linux_pci::parseReservedRegions(
      "0x00000000fee00000 0x00000000feefffff msi\n"
      "0x00000000000a0000 0x00000000000bffff direct-relaxable\n"
      "not a range\n"
      "0x0000000000200000 0x00000000001fffff direct\n"  // ends before it starts
      "0x0000000000100000 0x00000000002fffff direct");
  // Five lines give three ranges: the line without numbers and the one that ends before it starts
  // are dropped, and the last line counts although no newline follows it.
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[1].first, 0xA0000u);
  EXPECT_EQ(ranges[1].last, 0xBFFFFu);
  // The last range takes 0x100000 to 0x2FFFFF, so the search that begins at 1 MiB first finds room
  // at 0x300000.
  EXPECT_EQ(platform::linux_pci::chooseIova(4096, ranges), 0x300000u);
  const std::vector<IovaRange> always = platform::linux_pci::alwaysReserved();
  ASSERT_EQ(always.size(), 1u);
  EXPECT_EQ(always[0].first, 0xFEE00000u);
  EXPECT_EQ(always[0].last, 0xFEEFFFFFu);
}

// A window that VFIO does not map: the mmio functions' accesses become reads and writes of the
// device file at the window's offset (a plain file stands for the device here).
TEST(TrappedWindow, AccessesBecomeReadsAndWritesOfTheFileAtTheWindowsOffset) {
  char path[] = "/tmp/trapped-window-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The open descriptor keeps the file alive, and nothing is left behind even when an assertion
  // ends the test early.
  unlink(path);
  // Long enough for the whole window, which covers offsets 0x2000 to 0x20FF.
  ASSERT_EQ(ftruncate(fd, 0x3000), 0);
  const uint32_t word = 0x11223344;
  ASSERT_EQ(pwrite(fd, &word, sizeof word, 0x2010), 4);

  auto window = platform::linux_pci::TrappedWindow::open(fd, 0x2000, 256, "a test window");
  ASSERT_TRUE(window);
  const uintptr_t address = window->address();
  EXPECT_EQ(platform_mmio_read32(address + 0x10), 0x11223344u);
  // The word is stored in little-endian order, so its fourth byte, at 0x13, is the highest one,
  // 0x11.
  EXPECT_EQ(platform_mmio_read8(address + 0x13), 0x11u);
  platform_mmio_write16(address + 0x20, 0xBEEF);
  // The last word of the window: 0xFC + 4 is 0x100, exactly its 256 bytes.
  platform_mmio_write32(address + 0xFC, 0xCAFEF00D);
  uint16_t half = 0;
  uint32_t last = 0;
  ASSERT_EQ(pread(fd, &half, sizeof half, 0x2020), 2);
  ASSERT_EQ(pread(fd, &last, sizeof last, 0x20FC), 4);
  EXPECT_EQ(half, 0xBEEFu);
  EXPECT_EQ(last, 0xCAFEF00Du);

  // Once it is gone, nothing traps its range any more.
  window.reset();
  const PlatformMmioRegion other{nullptr, [](void*, uintptr_t, unsigned) -> uint32_t { return 0; },
                                 [](void*, uintptr_t, unsigned, uint32_t) {}};
  EXPECT_EQ(platform_mmio_trap(address, 256, &other), 1);
  // Undone while the local region, whose address was handed over, still exists.
  platform_mmio_untrap(address);
  close(fd);
}

// The card's set-up as a case lays it out, and what the refused registration says.
struct SetUpCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  const char* driver;  // null: bound to none
  std::optional<unsigned> group;
  const char* node;  // made under dev/vfio, null for none
  // Each part must occur in the message. The placeholder for the root stands for the fake tree's
  // folder, which is known only when the test runs.
  std::vector<std::string> said;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const SetUpCase& c, std::ostream* out) {
  *out << c.what;
}

class VfioSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(VfioSetUpTest, ARefusedCardSaysWhatToDo) {
  const SetUpCase& c = GetParam();
  FakeSysfs tree;
  tree.addBellmorCard();
  if (c.driver != nullptr) tree.bindDriver(kBellmorCardName, c.driver);
  if (c.group) tree.setIommuGroup(kBellmorCardName, *c.group, "");
  // Only the no-IOMMU case makes a node, as an empty plain file. Its name is noiommu-8, so there
  // is still no node called 8.
  if (c.node != nullptr) {
    std::filesystem::create_directories(tree.root() / "dev/vfio");
    FILE* node = std::fopen((tree.root() / "dev/vfio" / c.node).c_str(), "w");
    ASSERT_NE(node, nullptr);
    std::fclose(node);
  }
  PLATFORM_HANDLE driver = openDriver();
  ASSERT_NE(driver, PLATFORM_INVALID_HANDLE);
  KpciCardInfo info{};
  info.location = {0, 0x10, 0};
  ASSERT_EQ(request(driver, KPCI_REQUEST_CARD_INFO, info), KPCI_STATUS_SUCCESS);
  KpciRegistration registration{};
  registration.location = info.location;
  // Registers the card with the resources the driver itself has just reported, so the refusal does
  // not come from invented values.
  registration.resources = info.resources;
  const std::string said = saidDuring([&] {
    EXPECT_EQ(request(driver, KPCI_REQUEST_REGISTER_CARD, registration), KPCI_STATUS_REFUSED);
  });
  // A refused registration must leave the handle at the 0 it started with.
  EXPECT_EQ(registration.handle, 0u);
  for (std::string part : c.said) {
    // Each round searches from the start again, because one part may hold the placeholder twice,
    // as the command for the unbound card does. The loop ends since the real path does not contain
    // the placeholder.
    for (auto at = part.find("<root>"); at != std::string::npos; at = part.find("<root>")) {
      part.replace(at, 6, tree.root().string());
    }
    EXPECT_TRUE(contains(said, part)) << said << "\nlacks: " << part;
  }
  platform_close_device(driver);
}

// The cases follow the order of setting up a card: each one meets what the case before it lacked
// and fails at the next step, from the driver through the IOMMU group to the group's node.
INSTANTIATE_TEST_SUITE_P(
    Cases, VfioSetUpTest,
    ::testing::Values(
        SetUpCase{"Unbound",
                  nullptr,
                  std::nullopt,
                  nullptr,
                  {"the card 0000:00:10.0 is bound to no driver; the VFIO back end needs it "
                   "bound to vfio-pci: as root, \"modprobe vfio-pci && echo vfio-pci > "
                   "<root>/sys/bus/pci/devices/0000:00:10.0/driver_override && echo "
                   "0000:00:10.0 > <root>/sys/bus/pci/drivers_probe\"",
                   "70-bellmor.rules"}},
        SetUpCase{"BoundToUio",
                  "uio_pci_generic",
                  std::nullopt,
                  nullptr,
                  {"is bound to uio_pci_generic;",
                   "echo 0000:00:10.0 > <root>/sys/bus/pci/devices/0000:00:10.0/driver/unbind"}},
        SetUpCase{"WithoutIommu",
                  "vfio-pci",
                  std::nullopt,
                  nullptr,
                  {"belongs to no IOMMU group", "intel_iommu=on or amd_iommu=on"}},
        SetUpCase{"WithoutGroupNode",
                  "vfio-pci",
                  7u,
                  nullptr,
                  {"there is no <root>/dev/vfio/7: load the vfio-pci module"}},
        SetUpCase{"InANoIommuGroup",
                  "vfio-pci",
                  8u,
                  "noiommu-8",
                  {"IOMMU group 8 is a no-IOMMU group", "does not use it"}}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.what; });

TEST(VfioMessages, APermissionOrMemoryLimitThatIsMissingIsNamed) {
  // The path, the error and the group name are passed in, so the wording can be checked without a
  // device node.
  const std::string permission =
      platform::linux_pci::groupNodeProblem("/dev/vfio/12", EACCES, "bellmor");
  EXPECT_TRUE(contains(permission,
                       "no permission to open /dev/vfio/12 for reading and writing: this user "
                       "needs read and write access to it (its group is bellmor; join it)"))
      << permission;
  const std::string memory = platform::linux_pci::lockedMemoryProblem(8192, 64 * 1024);
  EXPECT_TRUE(contains(memory, "the locked-memory limit RLIMIT_MEMLOCK of this process (64 KiB"))
      << memory;
  // RLIM_INFINITY is a marker and not a size, so the message must use a word where the limit above
  // appears as 64 KiB.
  EXPECT_TRUE(
      contains(platform::linux_pci::lockedMemoryProblem(8192, RLIM_INFINITY), "(unlimited"));
}

TEST(VfioBackEndRequests, TheVersionNamesVfioAndABufferBeyondTheRecordsPagesIsRefused) {
  FakeSysfs tree;
  tree.addBellmorCard();
  PLATFORM_HANDLE driver = openDriver();
  ASSERT_NE(driver, PLATFORM_INVALID_HANDLE);
  KpciVersion version{};
  ASSERT_EQ(request(driver, KPCI_REQUEST_VERSION, version), KPCI_STATUS_SUCCESS);
  EXPECT_TRUE(contains(version.description, "VFIO"));
  KpciDma dma{};
  dma.options = 1;
  // One page more than a record holds: with the limit of 171 pages that the message names, this
  // asks for 172 pages, or 704512 bytes.
  dma.bytes = (KPCI_MAX_DMA_PAGES + 1) * 4096;
  EXPECT_TRUE(contains(saidDuring([&] {
                         EXPECT_EQ(request(driver, KPCI_REQUEST_DMA_LOCK, dma), KPCI_STATUS_FAILED);
                       }),
                       "at most 171 pages"));
  // The failed request must not hand out a handle, or a caller could take the buffer for a locked
  // one.
  EXPECT_EQ(dma.handle, 0u);
  platform_close_device(driver);
}

}  // namespace
}  // namespace platform_test
