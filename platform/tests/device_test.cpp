#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_sysfs.h"

#include "platform/device.h"
#include "platform/kpci.h"

namespace {

// A driver that accepts one set of open arguments and echoes requests.
struct EchoDriver {
  int opens = 0;
  int closes = 0;
  uint32_t lastCode = 0;
};

int echoOpen(void* context, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags,
             void** connection) {
  // Checked before anything is counted, so a refused open leaves `opens` at 0.
  if (access != PLATFORM_GENERIC_READ || share != PLATFORM_SHARE_READ ||
      disposition != PLATFORM_OPEN_EXISTING || flags != 0) {
    return 0;
  }
  auto* driver = static_cast<EchoDriver*>(context);
  ++driver->opens;
  *connection = driver;
  return 1;
}

int echoIoControl(void* context, void* connection, uint32_t code, void* in, uint32_t in_size,
                  void* out, uint32_t out_size, uint32_t* returned) {
  auto* driver = static_cast<EchoDriver*>(context);
  // The connection must be the pointer that echoOpen gave out, the driver itself. 4 bytes in with
  // room for 2 out is refused before `*returned` is written, so the 0 the test then expects is not
  // set here.
  if (connection != driver || out_size < in_size) return 0;
  driver->lastCode = code;
  std::memcpy(out, in, in_size);
  *returned = in_size;
  return 1;
}

void echoClose(void* context, void* /*connection*/) {
  ++static_cast<EchoDriver*>(context)->closes;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformDriver d{&driver, echoOpen, echoIoControl, echoClose};
    ASSERT_EQ(platform_register_driver("\\\\.\\EchoDev", &d), 1);
  }
  // Runs also after a test that has unregistered the name itself, so unregistering an unknown name
  // has to be harmless.
  void TearDown() override { platform_unregister_driver("\\\\.\\EchoDev"); }

  PLATFORM_HANDLE openEcho(const char* name) {
    return platform_open_device(name, PLATFORM_GENERIC_READ, PLATFORM_SHARE_READ,
                                PLATFORM_OPEN_EXISTING, 0);
  }

  EchoDriver driver;
};

TEST_F(DeviceTest, NamesCompareWithoutCaseAndRequestsReachTheDriver) {
  PLATFORM_HANDLE device = openEcho("\\\\.\\ECHODEV");
  ASSERT_NE(device, PLATFORM_INVALID_HANDLE);
  // `returned` starts at 99 so that the 4 and the 0 expected below must have been written by the
  // calls.
  uint32_t in = 0x12345678, out = 0, returned = 99;
  EXPECT_EQ(platform_device_io_control(device, 0x42, &in, 4, &out, 4, &returned), 1);
  EXPECT_EQ(out, in);
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(driver.lastCode, 0x42u);
  // The driver's refusal is passed on, with nothing returned.
  EXPECT_EQ(platform_device_io_control(device, 0x42, &in, 4, &out, 2, &returned), 0);
  EXPECT_EQ(returned, 0u);
  platform_close_device(device);
  EXPECT_EQ(driver.closes, 1);
}

TEST_F(DeviceTest, RefusedOpenArgumentsAndUnknownNamesGiveNoHandle) {
  EXPECT_EQ(platform_open_device("\\\\.\\EchoDev", PLATFORM_GENERIC_WRITE, PLATFORM_SHARE_READ,
                                 PLATFORM_OPEN_EXISTING, 0),
            PLATFORM_INVALID_HANDLE);
  EXPECT_EQ(openEcho("\\\\.\\NoSuchDevice"), PLATFORM_INVALID_HANDLE);
  EXPECT_EQ(driver.opens, 0);
  uint32_t word = 0;
  EXPECT_EQ(platform_device_io_control(PLATFORM_INVALID_HANDLE, 1, &word, 4, &word, 4, nullptr), 0);
  platform_close_device(PLATFORM_INVALID_HANDLE);
}

TEST_F(DeviceTest, UnregisteredNameRefusesNewOpensButOpenConnectionsStayValid) {
  PLATFORM_HANDLE device = openEcho("\\\\.\\EchoDev");
  ASSERT_NE(device, PLATFORM_INVALID_HANDLE);
  platform_unregister_driver("\\\\.\\echodev");
  EXPECT_EQ(openEcho("\\\\.\\EchoDev"), PLATFORM_INVALID_HANDLE);
  uint32_t in = 7, out = 0;
  // The caller passes no count, yet echoIoControl writes `*returned` unconditionally, so the
  // driver must still be given a place to write it.
  EXPECT_EQ(platform_device_io_control(device, 1, &in, 4, &out, 4, nullptr), 1);
  EXPECT_EQ(out, 7u);
  platform_close_device(device);
  EXPECT_EQ(driver.closes, 1);
}

TEST_F(DeviceTest, ASecondDriverOfTheSameNameIsRefusedAndTheFirstStays) {
  EchoDriver other;
  PlatformDriver d{&other, echoOpen, echoIoControl, echoClose};
  EXPECT_EQ(platform_register_driver("\\\\.\\ECHODEV", &d), 0);
  PLATFORM_HANDLE device = openEcho("\\\\.\\EchoDev");
  ASSERT_NE(device, PLATFORM_INVALID_HANDLE);
  platform_close_device(device);
  // Both drivers would echo alike, so only the counters tell which one was opened.
  EXPECT_EQ(driver.opens, 1);
  EXPECT_EQ(other.opens, 0);
}

// The back end is chosen once per process, so each case runs in a fresh process of its own.
struct BackEndCase {
  const char* forced;  // BELLMOR_PCI_BACKEND, null for unset
  bool boardInTree;    // a Bellmor card in the kernel's PCI tree
  bool lookedFor;      // the program names the Bellmor card's ids before the choice
  const char* chosen;
  const char* boundTo = nullptr;  // the card's kernel driver, null for none
};

void PrintTo(const BackEndCase& c, std::ostream* out) {
  *out << (c.forced != nullptr ? c.forced : "unset") << (c.boardInTree ? ", board" : ", no board")
       << (c.boundTo != nullptr ? std::string(" bound to ") + c.boundTo : std::string()) << " -> "
       << c.chosen;
}

class BackEndChoiceTest : public ::testing::TestWithParam<BackEndCase> {};

TEST_P(BackEndChoiceTest, FollowsTheEnvironmentAndTheKernelsTree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const BackEndCase c = GetParam();
  EXPECT_EXIT(
      {
        platform_test::FakeSysfs tree;
        if (c.boardInTree) tree.addBellmorCard();
        if (c.boundTo != nullptr) tree.bindDriver(platform_test::kBellmorCardName, c.boundTo);
        tree.addDevice("0000:00:01.0", 0x8086, 0x1237, {}, 0);
        if (c.forced != nullptr)
          setenv(PLATFORM_BACKEND_ENV, c.forced, 1);
        else
          unsetenv(PLATFORM_BACKEND_ENV);
        platform_look_for_pci_card(0x8086, 0x1234);  // not in the tree
        if (c.lookedFor)
          platform_look_for_pci_card(platform_test::kBellmorVendor, platform_test::kBellmorDevice);
        std::fprintf(stderr, "back end %s\n", platform_pci_backend());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), std::string("back end ") + c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackEndChoiceTest,
    ::testing::Values(BackEndCase{nullptr, true, true, "linux"},
                      BackEndCase{nullptr, false, true, "sim"},
                      BackEndCase{"auto", true, true, "linux"},
                      BackEndCase{"sim", true, true, "sim"},
                      BackEndCase{"linux", false, true, "linux"},
                      BackEndCase{"vfio", false, true, "vfio"},
                      // A card bound to vfio-pci is served by VFIO, one bound to another driver
                      // by sysfs, unless the environment names the back end.
                      BackEndCase{nullptr, true, true, "vfio", "vfio-pci"},
                      BackEndCase{"auto", true, true, "linux", "uio_pci_generic"},
                      BackEndCase{"linux", true, true, "linux", "vfio-pci"},
                      // The device layer knows no board of its own: a card that the program
                      // does not look for leaves the choice to the fallback.
                      BackEndCase{nullptr, true, false, "sim"},
                      BackEndCase{nullptr, true, false, "sim", "vfio-pci"}),
    [](const ::testing::TestParamInfo<BackEndCase>& info) {
      std::string name = std::string(info.param.forced != nullptr ? info.param.forced : "unset") +
                         (info.param.boardInTree ? "WithBoard" : "WithoutBoard") +
                         (info.param.lookedFor ? "" : "NotLookedFor");
      if (info.param.boundTo != nullptr) {
        name += std::string("BoundTo") + info.param.boundTo;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      }
      return name;
    });

// Registers a driver of the program's own for the kernel PCI driver's name, then lets the
// simulated back end be chosen; exits 0 when the program's driver still answers.
[[noreturn]] void chooseAfterRegisteringMine() {
  EchoDriver mine;
  const PlatformDriver driver{&mine, echoOpen, echoIoControl, echoClose};
  // Must come before the back end is chosen, so that the name is already taken when the simulated
  // drivers register.
  platform_register_driver(KPCI_DEVICE_NAME, &driver);
  setenv(PLATFORM_BACKEND_ENV, "sim", 1);
  std::fprintf(stderr, "back end %s\n", platform_pci_backend());
  PLATFORM_HANDLE device = platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                                                PLATFORM_SHARE_READ, PLATFORM_OPEN_EXISTING, 0);
  const bool mineAnswered = device != PLATFORM_INVALID_HANDLE && mine.opens == 1;
  platform_close_device(device);
  std::exit(mineAnswered ? 0 : 1);
}

TEST(BackEndChoice, TheChosenBackEndDoesNotReplaceTheProgramsDriver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The warning precedes the name because platform_pci_backend runs before the fprintf that prints
  // its result. The conflict does not change the choice.
  EXPECT_EXIT(chooseAfterRegisteringMine(), ::testing::ExitedWithCode(0),
              "the simulated drivers were not all registered: another driver of this program "
              "answers to one of their names\nback end sim");
}

TEST(BackEndChoice, AnUnknownNameChoosesNoneAndSaysSo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv(PLATFORM_BACKEND_ENV, "linux-pci", 1);
        std::fprintf(stderr, "back end %s\n", platform_pci_backend());
        const bool opened =
            platform_open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                                 PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                                 PLATFORM_FLAG_OVERLAPPED) != nullptr;
        std::exit(opened ? 1 : 0);
      },
      ::testing::ExitedWithCode(0),
      "BELLMOR_PCI_BACKEND=linux-pci names no driver back end \\(use vfio, linux, sim or auto\\).*\n"
      "back end none");
}

// A front end reaches a back end's interface by name without choosing or installing it: the
// simulated machine's view comes from its module while no driver answers yet.
TEST(BackEndInterface, ComesFromTheNamedBackEndWithoutChoosingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv(PLATFORM_BACKEND_ENV, "linux", 1);
        const bool offered = platform_backend_interface("sim", "bellmor-sim-frontend-1") != nullptr;
        const bool refused =
            platform_backend_interface("sim", "no-such-interface") == nullptr &&
            platform_backend_interface("no-such-back-end", "x") == nullptr &&
            platform_backend_interface("linux", "bellmor-sim-frontend-1") == nullptr;
        std::fprintf(stderr, "back end %s\n", platform_pci_backend());
        std::exit(offered && refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "back end linux");
}

}  // namespace
