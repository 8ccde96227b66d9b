// The bridge library over the Linux back end and a fake sysfs tree: what a session does shows in
// the card's files. This program does not link the simulator.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "card_holder.h"
#include "fake_sysfs.h"
#include "lattix.h"
#include "platform/device.h"

namespace {

using platform_test::FakeSysfs;
using platform_test::kBellmorCardName;
using platform_test::kBellmorDevice;
using platform_test::kBellmorVendor;

class LinuxBackEnd : public ::testing::Environment {
 public:
  void SetUp() override { setenv(PLATFORM_BACKEND_ENV, "linux", 1); }
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new LinuxBackEnd);

struct Opened {
  int ok = 0;
  int32_t code = 0;
  LATTIX_Session* session = nullptr;
  std::string printed;  // the library's lines on standard output
  std::string said;     // the back end's lines on standard error
};

Opened open(uint32_t index = 0, int32_t options = 0) {
  Opened opened;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  opened.ok =
      LATTIX_Open(&opened.session, kBellmorVendor, kBellmorDevice, index, options, &opened.code);
  opened.said = testing::internal::GetCapturedStderr();
  opened.printed = testing::internal::GetCapturedStdout();
  return opened;
}

// True when no one holds the card: its config file can be locked.
bool released(const FakeSysfs& tree) {
  const int config = ::open((tree.folder(kBellmorCardName) / "config").c_str(), O_RDONLY);
  const bool free = flock(config, LOCK_EX | LOCK_NB) == 0;
  close(config);
  return free;
}

class LinuxPciBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.addBellmorCard();
    ASSERT_EQ(LATTIX_CountCards(kBellmorVendor, kBellmorDevice), 1u);
  }
  FakeSysfs tree;
};

TEST_F(LinuxPciBridgeTest, SessionAccessesReachTheCardsFiles) {
  tree.addBellmorCard("0000:00:11.0");
  EXPECT_EQ(LATTIX_CountCards(kBellmorVendor, kBellmorDevice), 2u);
  tree.write32(kBellmorCardName, "config", 0x54, 0x00000030);
  Opened opened = open(0);
  ASSERT_EQ(opened.ok, 1) << opened.printed << opened.said;
  LATTIX_Session* session = opened.session;
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, 0), 1);
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, 1), 0);
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, 2), 1);
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, 3), 1);

  // Windows and registers through the mappings.
  EXPECT_EQ(LATTIX_WriteSpaceDWord(session, 3, 0x100, 0x0BADCAFE), 0);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource3", 0x100), 0x0BADCAFEu);
  tree.write32(kBellmorCardName, "resource2", 0x1C, 0x00C0FFEE);
  EXPECT_EQ(LATTIX_ReadRegDWord(session, 0x11C), 0x00C0FFEEu);  // offsets wrap at 256
  LATTIX_WriteRegByte(session, 0x78, 0x5A);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0x78) & 0xFF, 0x5Au);

  // Blocks through the driver, on the same bytes.
  uint32_t block[4] = {1, 2, 3, 4};
  EXPECT_EQ(LATTIX_WriteSpaceBlock(session, 0x800, block, sizeof block, 0), 0);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource0", 0x80C), 4u);
  uint32_t back[4] = {};
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session, 0x800, back, sizeof back, 0), 0);
  EXPECT_EQ(back[2], 3u);

  // Configuration space through the config file.
  EXPECT_EQ(LATTIX_ReadConfigWord(session, 0x02), kBellmorDevice);
  EXPECT_EQ(LATTIX_WriteConfigByte(session, 0x41, 0x77), 0);
  EXPECT_EQ(tree.read32(kBellmorCardName, "config", 0x40), 0x00007700u);

  // Close writes the saved configuration words back and gives the card up.
  tree.write32(kBellmorCardName, "config", 0x54, 0x000000A0);
  tree.write32(kBellmorCardName, "config", 0x18, 0);
  EXPECT_FALSE(released(tree));
  LATTIX_Close(session);
  EXPECT_EQ(tree.read32(kBellmorCardName, "config", 0x54), 0x00000030u);
  EXPECT_EQ(tree.read32(kBellmorCardName, "config", 0x18), 0xF0100000u);
  EXPECT_TRUE(released(tree));
}

TEST_F(LinuxPciBridgeTest, OpenFailuresLeaveTheCardFree) {
  const Opened outOfRange = open(1);
  EXPECT_EQ(outOfRange.ok, 0);
  EXPECT_EQ(outOfRange.code, -26);
  // A card whose register window is missing does not match: -28, and nothing stays held.
  tree.write32(kBellmorCardName, "config", 0x18, 0xE0100000);
  const Opened unmatched = open(0);
  EXPECT_EQ(unmatched.ok, 0);
  EXPECT_EQ(unmatched.code, -28);
  EXPECT_TRUE(released(tree));
}

TEST_F(LinuxPciBridgeTest, ACardHeldByAnotherProcessOrSessionIsInUse) {
  {
    lattix_test::Holder holder;
    ASSERT_EQ(holder.firstLine(), "held\n");
    const Opened refused = open(0);
    EXPECT_EQ(refused.ok, 0);
    EXPECT_EQ(refused.code, -27);
    EXPECT_EQ(refused.printed, "error - could not lock device, already in use\n");
    EXPECT_EQ(refused.said, "");  // held elsewhere is no fault of the back end
    EXPECT_EQ(holder.release(), 0);
  }
  Opened first = open(0);
  ASSERT_EQ(first.ok, 1);
  EXPECT_EQ(open(0).code, -27);  // a second session of this process
  LATTIX_Close(first.session);
}

// Without write access to the card's files the open is refused, and the back end names the file
// and the access it needs. Root passes every permission check, so then the open runs in a child
// process under an account without rights.
TEST_F(LinuxPciBridgeTest, MissingPermissionNamesTheFileAndTheAccessNeeded) {
  std::filesystem::permissions(tree.folder(kBellmorCardName) / "config",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  int messages[2];
  ASSERT_EQ(pipe(messages), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(messages[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    LATTIX_Session* session = nullptr;
    int32_t code = 0;
    dup2(messages[1], 2);
    const int ok = LATTIX_Open(&session, kBellmorVendor, kBellmorDevice, 0, 0, &code);
    _exit(ok == 0 && code == -27 ? 0 : 1);
  }
  close(messages[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(messages[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(messages[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string config = (tree.folder(kBellmorCardName) / "config").string();
  EXPECT_NE(said.find("no permission to open " + config + " for reading and writing"),
            std::string::npos)
      << said;
}

class LinuxPciInterruptTest : public LinuxPciBridgeTest {
 protected:
  // Starts LATTIX_IntWait on a thread of its own and returns once it blocks in the back end's
  // poll (at most 5 s), so that what the test does next comes while the wait is blocked.
  std::future<uint32_t*> blockedWait(LATTIX_Session* session, uint32_t* words) {
    std::atomic<pid_t> thread{0};
    auto wait = std::async(std::launch::async, [&thread, session, words] {
      thread = gettid();
      return LATTIX_IntWait(session, words);
    });
    while (thread == 0) std::this_thread::yield();
    const std::string wchan = "/proc/self/task/" + std::to_string(thread) + "/wchan";
    for (int tries = 0; tries < 500; ++tries) {
      std::ifstream in(wchan);
      std::string where;
      if (in >> where && where.find("poll") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return wait;
  }

  // The Interrupt Disable bit of the card's command register: the kernel's uio_pci_generic sets
  // it at each interrupt, and the back end clears it to unmask the line.
  bool masked() const { return (tree.read32(kBellmorCardName, "config", 0x04) & 0x0400) != 0; }
  void setMasked(bool on) const {
    const uint32_t command = tree.read32(kBellmorCardName, "config", 0x04) & ~0x0400u;
    tree.write32(kBellmorCardName, "config", 0x04, command | (on ? 0x0400u : 0));
  }
  // What the kernel does at an interrupt: mask the line and count it.
  void interrupt(uint32_t total) {
    setMasked(true);
    ASSERT_EQ(write(uio, &total, sizeof total), 4);
  }
  // True when the back end wrote nothing to the user-space I/O device, which takes no writes.
  bool nodeUntouched() const {
    pollfd ready{uio, POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
  }

  int uio = -1;
};

TEST_F(LinuxPciInterruptTest, WaitsEndAtInterruptsAndAtDisable) {
  uio = tree.bindUio(kBellmorCardName);
  tree.setUioEvents(kBellmorCardName, 7);  // counted before this program enabled it
  Opened opened = open(0, LATTIX_OPTION_INTERRUPT);
  ASSERT_EQ(opened.ok, 1) << opened.printed << opened.said;
  LATTIX_Session* session = opened.session;
  EXPECT_EQ(LATTIX_IntEnable(session), 1);
  EXPECT_FALSE(masked());

  // Blocked waits wake at each interrupt, any number of times; the commands read 0xD4 and clear
  // 0xC4 before the line is unmasked again.
  uint32_t words[4] = {};
  for (uint32_t round = 1; round <= 3; ++round) {
    tree.write32(kBellmorCardName, "resource2", 0xD4, 0x00ABCDE0 + round);
    tree.write32(kBellmorCardName, "resource2", 0xC4, 0xFFFFFFFF);
    auto wait = blockedWait(session, words);
    EXPECT_EQ(wait.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    interrupt(7 + round);
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready) << round;
    EXPECT_EQ(words[0], round);  // interrupts since enable
    EXPECT_EQ(words[1], 0u);     // none lost
    EXPECT_EQ(words[2], 0u);     // not stopped
    EXPECT_EQ(words[3], 0x00ABCDE0 + round);
    EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0xC4), 0u);
    EXPECT_FALSE(masked()) << round;
  }

  // Two interrupts while no one waited: the next wait returns at once, both lost.
  interrupt(12);
  LATTIX_IntWait(session, words);
  EXPECT_EQ(words[0], 5u);
  EXPECT_EQ(words[1], 2u);
  EXPECT_FALSE(masked());

  // Disable from another thread ends a blocked wait with the stopped flag and masks the line;
  // the close leaves no mask behind.
  auto stopped = blockedWait(session, words);
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  EXPECT_EQ(LATTIX_IntDisable(session), 0);
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NE(words[2], 0u);
  EXPECT_TRUE(masked());
  EXPECT_TRUE(nodeUntouched());
  LATTIX_Close(session);
  EXPECT_FALSE(masked());
}

// A line that the kernel had masked before the enable (an interrupt that no one took) is unmasked
// for the session and masked again when the session ends, as it was found.
TEST_F(LinuxPciInterruptTest, TheCloseLeavesTheMaskAsTheEnableFoundIt) {
  uio = tree.bindUio(kBellmorCardName);
  setMasked(true);
  Opened opened = open(0, LATTIX_OPTION_INTERRUPT);
  ASSERT_EQ(opened.ok, 1) << opened.printed << opened.said;
  LATTIX_IntEnable(opened.session);
  EXPECT_FALSE(masked());
  LATTIX_Close(opened.session);
  EXPECT_TRUE(masked());
}

TEST_F(LinuxPciInterruptTest, WithoutTheUserSpaceDriverInterruptsFailAndSayHowToBind) {
  Opened opened = open(0, LATTIX_OPTION_INTERRUPT);
  ASSERT_EQ(opened.ok, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LATTIX_IntEnable(opened.session), 1);  // a refused enable is not reported
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("need it bound to the kernel's uio_pci_generic driver"), std::string::npos)
      << said;
  uint32_t words[4] = {};
  LATTIX_IntWait(opened.session, words);  // returns at once
  EXPECT_NE(words[2], 0u);
  EXPECT_NE(LATTIX_IntDisable(opened.session), 0);
  LATTIX_Close(opened.session);
}

}  // namespace
