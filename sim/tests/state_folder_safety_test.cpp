// The state folder against other users and odd files: privacy of the folder and its files, pipes
// in place of files, a bounded wait for the folder lock, and folders prepared by another account.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "card_lock.h"
#include "kpci_client.h"
#include "sim/state_folder.h"
#include "two_accounts.h"

namespace {

namespace fs = std::filesystem;

mode_t permissions(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StateFolderSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::path(std::getenv("BELLMOR_SIM_STATE_DIR")).parent_path() /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(base);
    fs::create_directories(base);
    folder = base / "state";
  }
  void TearDown() override {
    sim::installDefaultMachine();
    fs::remove_all(base);
  }
  // Registers the default card of `folder` through the driver and lets it go.
  uint32_t registerOnce(const std::shared_ptr<sim::Machine>& machine) {
    sim::installMachine(machine);
    PLATFORM_HANDLE device = sim_test::openKpci();
    KpciRegistration record{};
    record.location = sim_test::toRecord(sim::kDefaultCardLocation);
    const uint32_t status = sim_test::request(device, KPCI_REQUEST_REGISTER_CARD, record);
    if (status == KPCI_STATUS_SUCCESS) {
      sim_test::request(device, KPCI_REQUEST_UNREGISTER_CARD, record);
    }
    platform_close_device(device);
    return status;
  }
  fs::path base;
  fs::path folder;
};

TEST_F(StateFolderSafetyTest, FolderAndItsFilesArePrivateAndOlderOnesAreMadeSo) {
  ASSERT_EQ(registerOnce(sim::Machine::openStateFolder(folder)), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(permissions(folder), 0700u);
  for (const char* name : {"machine.txt", "card-0-10-0.state", "card-0-10-0.lock"}) {
    EXPECT_EQ(permissions(folder / name), 0600u) << name;
  }
  // A folder and lock file as an earlier version left them (0755, 0644).
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder / "card-0-10-0.lock").c_str(), 0644), 0);
  ASSERT_EQ(registerOnce(sim::Machine::openStateFolder(folder)), KPCI_STATUS_SUCCESS);
  EXPECT_EQ(permissions(folder), 0700u);
  EXPECT_EQ(permissions(folder / "card-0-10-0.lock"), 0600u);
}

// A pipe would block an open for reading until someone writes it, and a program with it.
TEST_F(StateFolderSafetyTest, PipesInPlaceOfFilesAreRefusedWithoutWaiting) {
  sim::Machine::openStateFolder(folder);
  for (const char* name : {"machine.txt", "card-0-10-0.state"}) {
    SCOPED_TRACE(name);
    const fs::path file = folder / name;
    const std::string saved = contents(file);
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    auto machine = sim::Machine::openStateFolder(folder);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(machine->usable());
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    fs::remove(file);
    std::ofstream(file) << saved;
  }
  const fs::path lock = folder / "card-0-10-0.lock";
  fs::remove(lock);
  ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(registerOnce(sim::Machine::openStateFolder(folder)), KPCI_STATUS_REFUSED);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
}

// A link in the user's own state folder was planted while the folder was open to others (it is
// made private, which would let the protected-symlink rule pass it): it is never followed.
TEST_F(StateFolderSafetyTest, LinksInTheStateFolderAreNeitherWrittenThroughNorRead) {
  sim::Machine::openStateFolder(folder);
  const fs::path secret = base / "private.txt";
  std::ofstream(secret) << "private";
  for (const char* name : {"machine.txt", "card-0-10-0.state"}) {
    fs::remove(folder / name);
    fs::create_symlink(secret, folder / name);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(sim::Machine::openStateFolder(folder)->usable());
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("not followed"), std::string::npos) << message;

  std::string error;
  const std::string saved = std::getenv("BELLMOR_SIM_STATE_DIR");
  setenv("BELLMOR_SIM_STATE_DIR", folder.c_str(), 1);
  ::testing::internal::CaptureStderr();
  const bool reset = sim::resetDefaultMachine(&error);
  message = ::testing::internal::GetCapturedStderr();
  setenv("BELLMOR_SIM_STATE_DIR", saved.c_str(), 1);
  EXPECT_FALSE(reset);
  EXPECT_NE((error + message).find("not followed"), std::string::npos) << error << message;
  EXPECT_EQ(contents(secret), "private");
}

TEST_F(StateFolderSafetyTest, WaitForTheFolderLockEndsWithAMessage) {
  fs::create_directories(folder);
  const fs::path lockFile = folder / "machine.lock";
  std::string error;
  auto held = sim::acquireFileLock(lockFile, &error);
  ASSERT_TRUE(held) << error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sim::waitForFileLock(lockFile, std::chrono::milliseconds(200), &error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_NE(error.find("for more than 0.2 s"), std::string::npos) << error;
  held.reset();
  error.clear();
  EXPECT_TRUE(sim::waitForFileLock(lockFile, std::chrono::milliseconds(200), &error)) << error;
}

// Two accounts: the victim's state folder in a shared sticky folder such as /tmp.
class TwoAccountStateTest : public StateFolderSafetyTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two accounts";
    StateFolderSafetyTest::SetUp();
    // The accounts reach the shared folder through the test's temporary folder.
    ASSERT_EQ(chmod(base.parent_path().c_str(), permissions(base.parent_path()) | 0111), 0);
    ASSERT_EQ(chmod(base.c_str(), 01777), 0);
    victimHome = base / "victim";
    fs::create_directory(victimHome);
    std::ofstream(victimHome / "private") << "secret";
    ASSERT_EQ(chmod((victimHome / "private").c_str(), 0600), 0);
    for (const fs::path& path : {victimHome, victimHome / "private"}) {
      ASSERT_EQ(chown(path.c_str(), two_accounts::kVictim, two_accounts::kVictim), 0);
    }
  }
  two_accounts::Output probe(uid_t account, const char* command) {
    return two_accounts::runCapturing(account, "BELLMOR_SIM_STATE_DIR=" + folder.string() + " " +
                                                   two_accounts::reachableCopy(SIM_STATE_PROBE) + " " + command);
  }
  fs::path victimHome;
};

// Anyone who can open a lock file can flock it, read-only too: another user could hold the
// victim's card, or stall a change of the card list, for as long as they liked.
TEST_F(TwoAccountStateTest, AnotherUserCannotHoldTheVictimsLocks) {
  const two_accounts::Output used = probe(two_accounts::kVictim, "register");
  ASSERT_EQ(used.status, 0) << used.text;
  for (const char* lock : {"card-0-10-0.lock", "machine.lock"}) {
    SCOPED_TRACE(lock);
    const std::string path = (folder / lock).string();
    if (!fs::exists(path)) continue;
    const two_accounts::Output held =
        two_accounts::runCapturing(two_accounts::kAttacker, "flock -n " + path + " true");
    EXPECT_NE(held.status, 0) << held.text;
  }
  const two_accounts::Output listed =
      two_accounts::runCapturing(two_accounts::kAttacker, "ls " + folder.string());
  EXPECT_NE(listed.status, 0) << listed.text;
  EXPECT_EQ(probe(two_accounts::kVictim, "register").status, 0);
}

// Another user prepares the victim's state folder, with links where the victim will write.
TEST_F(TwoAccountStateTest, FolderPreparedByAnotherUserIsRefused) {
  const std::string target = (victimHome / "private").string();
  const std::string plant = "mkdir -m 0777 " + folder.string() + " && cd " + folder.string() +
                            " && ln -s " + target + " card-0-10-0.state && ln -s " + target +
                            " machine.txt.tmp.1.0 && ln -s " + target + " card-0-10-0.lock";
  ASSERT_EQ(two_accounts::run(two_accounts::kAttacker, plant), 0);
  for (const char* command : {"list", "register"}) {
    SCOPED_TRACE(command);
    const two_accounts::Output run = probe(two_accounts::kVictim, command);
    EXPECT_EQ(run.status, 1) << run.text;
    EXPECT_NE(run.text.find("belongs to another user"), std::string::npos) << run.text;
  }
  EXPECT_EQ(contents(victimHome / "private"), "secret");
  EXPECT_EQ(permissions(victimHome / "private"), 0600u);
}

}  // namespace
