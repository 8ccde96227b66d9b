#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "two_accounts.h"

namespace {

namespace fs = std::filesystem;
using platform::Durability;
using platform::writeFileAtomically;
using platform::WriteOptions;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison, not as an exception.
std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mask keeps the set-id and sticky bits beside the nine permission bits and drops the file
// type. stat follows links, so a link reports its target's mode.
mode_t permissions(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sorted because a directory iterator promises no order. Hidden names are listed too, so a
// leftover temporary file cannot escape a comparison with the whole list.
std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform-files-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // The switch outlives the fixture object. Putting it back here also covers a test that stopped
    // early at an ASSERT.
    platform::refuseUnnamedFilesForTests(false);
    fs::remove_all(folder_);
  }
  bool write(const fs::path& path, const std::string& text, WriteOptions options = {}) {
    // Cleared first so that text from an earlier failure cannot pass for this call's reason.
    reason_.clear();
    return writeFileAtomically(path.string(), text, options, &reason_);
  }

  fs::path folder_;
  std::string reason_;
};

TEST_F(FilesTest, WritesAndReplacesWithUnnamedAndWithNamedTemporaryFiles) {
  for (const bool unnamedRefused : {false, true}) {
    SCOPED_TRACE(unnamedRefused ? "named fallback" : "unnamed file");
    platform::refuseUnnamedFilesForTests(unnamedRefused);
    const fs::path file = folder_ / (unnamedRefused ? "named.txt" : "unnamed.txt");
    for (const Durability durability : {Durability::Durable, Durability::Volatile}) {
      // On the Volatile pass the file already holds "second and longer", so writing "first" also
      // shows that a shorter replacement leaves no tail of the old text.
      ASSERT_TRUE(write(file, "first", {durability, std::nullopt})) << reason_;
      EXPECT_EQ(contents(file), "first");
      ASSERT_TRUE(write(file, "second and longer", {durability, std::nullopt})) << reason_;
      EXPECT_EQ(contents(file), "second and longer");
    }
  }
  // Eight writes leave exactly two names, so neither way of writing left a temporary file behind.
  EXPECT_EQ(names(folder_), (std::vector<std::string>{"named.txt", "unnamed.txt"}));
}

TEST_F(FilesTest, ModeIsTheReplacedFilesPermissionsWithoutSetIdBits) {
  // Without an asked mode the old file's low nine bits carry over: 06777 becomes 0777, and 01755
  // loses its sticky bit. An asked mode wins over the old one but is cut the same way, so 04700
  // gives 0700.
  const struct {
    mode_t existing;
    std::optional<mode_t> asked;
    mode_t expected;
  } cases[] = {
      {0640, std::nullopt, 0640},
      {06777, std::nullopt, 0777},  // set-user and set-group bits are
                                    // never carried over
      {01755, std::nullopt, 0755},
      {0644, 0600, 0600},
      {0600, 04700, 0700},
  };
  const fs::path file = folder_ / "file";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    fs::remove(file);
    std::ofstream(file) << "old";
    // chmod sets the exact bits, whereas the mode given at creation is narrowed by the umask.
    ASSERT_EQ(chmod(file.c_str(), c.existing), 0);
    ASSERT_TRUE(write(file, "new", {Durability::Durable, c.asked})) << reason_;
    EXPECT_EQ(permissions(file), c.expected);
  }
  // A new file: 0666 under the umask, which the kernel applies (the umask is left alone).
  const mode_t mask = umask(022);
  // 0666 without the bits of 022 is 0644. The mask is fixed for this write so that the result does
  // not depend on the environment the tests run in.
  ASSERT_TRUE(write(folder_ / "new", "new")) << reason_;
  EXPECT_EQ(permissions(folder_ / "new"), 0644u);
  umask(mask);
}

TEST_F(FilesTest, AnythingButARegularFileIsRefusedNotReplaced) {
  fs::create_directory(folder_ / "folder");
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  // Creating a device node takes privileges, so a link leads to an existing one; the refusal must
  // therefore judge the link's target.
  fs::create_symlink("/dev/null", folder_ / "device");
  for (const char* name : {"folder", "pipe", "device"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(write(folder_ / name, "text"));
    EXPECT_FALSE(reason_.empty());
  }
  // The return value alone is not enough: a rename would silently put a regular file in the place
  // of a pipe.
  EXPECT_TRUE(fs::is_directory(folder_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Missing parent folders are not created, and the reason is the plain system error text.
  EXPECT_FALSE(write(folder_ / "missing" / "file", "text"));
  EXPECT_EQ(reason_, std::strerror(ENOENT));
}

TEST_F(FilesTest, OwnLinksAreFollowedAndKept) {
  fs::create_directory(folder_ / "real");
  std::ofstream(folder_ / "real" / "file") << "old";
  // A relative target counts from the folder that holds the link, not from the working directory.
  fs::create_symlink("real/file", folder_ / "relative");
  fs::create_symlink(folder_ / "relative", folder_ / "chain");
  // The path runs from chain to relative to real/file. The replacement has to happen at the far
  // end, because renaming onto "chain" would replace the link itself.
  ASSERT_TRUE(write(folder_ / "chain", "new")) << reason_;
  EXPECT_TRUE(fs::is_symlink(folder_ / "chain"));
  EXPECT_EQ(contents(folder_ / "real" / "file"), "new");
  // A dangling link creates its file, as opening it for writing would.
  fs::create_symlink("real/made", folder_ / "dangling");
  ASSERT_TRUE(write(folder_ / "dangling", "made")) << reason_;
  EXPECT_EQ(contents(folder_ / "real" / "made"), "made");
  // A link to itself never reaches a file, so the write has to end with an error.
  fs::create_symlink("loop", folder_ / "loop");
  EXPECT_FALSE(write(folder_ / "loop", "text"));
  EXPECT_EQ(reason_, std::strerror(ELOOP));
}

// A process killed while it writes a new file leaves no temporary file: its data has no name
// until the file is complete.
TEST_F(FilesTest, KilledWritersLeaveNoTemporaryFiles) {
  const fs::path file = folder_ / "state";
  const std::string text(4096, 'x');
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child stays in this loop until it is killed, so it never returns into the test
    // framework.
    if (child == 0) {
      std::string reason;
      for (;;) {
        // Removing the file makes the next write create one instead of replacing one; a
        // replacement takes a temporary name for a moment and could leave it behind.
        unlink(file.c_str());
        writeFileAtomically(file.string(), text, {Durability::Volatile, 0600}, &reason);
      }
    }
    // The delay grows from 200 to 3983 microseconds over the rounds, so the kills land at
    // different points of a write.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + 97 * round));
    kill(child, SIGKILL);
    // Waits until the child has really ended, so the folder no longer changes while it is
    // examined.
    waitpid(child, nullptr, 0);
    // The folder may also be empty, when the kill fell between the unlink and the next file's
    // appearance. If the name exists, it must hold all 4096 bytes.
    for (const std::string& name : names(folder_)) EXPECT_EQ(name, "state");
    if (fs::exists(file)) {
      EXPECT_EQ(contents(file), text);
    }
  }
}

// Writers killed at any moment while they replace a file: whatever temporary name one leaves, the
// next write into the folder removes it, so none piles up.
TEST_F(FilesTest, TheNextWriteRemovesWhatAKilledReplacingWriterLeft) {
  const fs::path file = folder_ / "state";
  const std::string text(4096, 'x');
  ASSERT_TRUE(write(file, text)) << reason_;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string reason;
      for (;;) writeFileAtomically(file.string(), text, {Durability::Volatile, 0600}, &reason);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + 97 * round));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(write(file, text)) << reason_;
    EXPECT_EQ(names(folder_), std::vector<std::string>{"state"}) << round;
    EXPECT_EQ(contents(file), text);
  }
}

// A writer killed between linking its replacement under a temporary name and renaming it leaves
// that name; the next write into the folder removes it at once when its writer is gone: its
// process has ended and nobody holds the flock that a writer keeps on its file (a writer whose
// process this one cannot see, in another process namespace, still holds that).
TEST_F(FilesTest, WritesClearTemporaryFilesOfWritersThatAreGone) {
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const auto temporary = [](pid_t pid, const char* letters) {
    return std::string(platform::kTemporaryPrefix) + std::to_string(pid) + "-" + letters;
  };
  const std::string abandoned = temporary(gone, "abcdefgh"), live = temporary(getppid(), "x");
  const std::string held = temporary(gone, "held");
  for (const std::string& name : {abandoned, live, held, std::string("other")}) {
    std::ofstream(folder_ / name) << "left";
  }
  const int holder = open((folder_ / held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  ASSERT_TRUE(write(folder_ / "file", "text")) << reason_;
  close(holder);
  std::vector<std::string> expected = {held, live, "file", "other"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(folder_), expected);
}

// What a blocking reader may open: a regular file, through links too, or nothing yet.
TEST_F(FilesTest, OnlyRegularFilesOrNothingAreSafeToOpenBlocking) {
  std::ofstream(folder_ / "plain") << "x";
  fs::create_symlink(folder_ / "plain", folder_ / "link");
  fs::create_directory(folder_ / "folder");
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero");
  const struct {
    const char* name;
    const char* reason;  // null: safe
  } cases[] = {{"plain", nullptr},
               {"link", nullptr},
               {"missing", nullptr},
               {"folder", "a folder, not a regular file"},
               {"pipe", "a pipe, not a regular file"},
               {"zero", "a device, not a regular file"}};
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(platform::isRegularFileOrMissing((folder_ / c.name).string(), &reason), !c.reason)
        << c.name;
    EXPECT_EQ(reason, c.reason ? c.reason : "") << c.name;
  }
}

// A reader of small files: a pipe or a device in the file's place is refused at once (a blocking
// read would wait for a writer or read /dev/zero without end), and so is a file over the bound.
TEST_F(FilesTest, ReadRegularFileRefusesWhatIsNoSmallRegularFile) {
  std::ofstream(folder_ / "plain") << "four";
  fs::create_symlink(folder_ / "plain", folder_ / "link");
  fs::create_directory(folder_ / "folder");
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero");
  const struct {
    const char* name;
    size_t mostBytes;
    bool followLinks;
    const char* text;    // null: refused
    const char* reason;  // the reason given, "" for a missing file
  } cases[] = {{"plain", 4, true, "four", ""},
               {"plain", 3, true, nullptr, "larger than 3 bytes"},
               {"link", 4, true, "four", ""},
               {"link", 4, false, nullptr, "a symbolic link, which is not followed here"},
               {"missing", 4, true, nullptr, ""},
               {"folder", 4, true, nullptr, "not a regular file"},
               {"pipe", 4, true, nullptr, "not a regular file"},
               {"zero", 4, true, nullptr, "not a regular file"}};
  for (const auto& c : cases) {
    std::string reason = "stale";
    const std::optional<std::string> text =
        platform::readRegularFile((folder_ / c.name).string(), c.mostBytes, c.followLinks, &reason);
    EXPECT_EQ(text, c.text ? std::optional<std::string>(c.text) : std::nullopt) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

TEST_F(FilesTest, OpenForWritingCreatesTruncatesAndAppends) {
  const fs::path file = folder_ / "table.txt";
  std::string reason;
  // "one" creates the file, "two" truncates it and "three" is appended, which gives "twothree".
  for (const auto& [append, text] : {std::pair{false, "one"}, {false, "two"}, {true, "three"}}) {
    const int fd = platform::openFileForWriting(file.string(), append, &reason);
    ASSERT_GE(fd, 0) << reason;
    // The leading colons select the system call; the fixture's own write would hide it here.
    ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    close(fd);
  }
  EXPECT_EQ(contents(file), "twothree");
  // A pipe nobody reads fails at once instead of blocking.
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  // Opening a pipe for writing without blocking fails with ENXIO while no reader has it open.
  EXPECT_LT(platform::openFileForWriting((folder_ / "pipe").string(), false, &reason), 0);
  EXPECT_EQ(reason, std::strerror(ENXIO));
}

// The protected-symlink rule, seen from root: a link is followed when root owns it, when its
// folder is not sticky and writable by everyone, or when the link's owner owns the folder.
TEST_F(FilesTest, LinksInSharedFoldersFollowTheProtectedSymlinkRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links other owners";
  const uid_t other = two_accounts::kAttacker;
  // Mode 01777 is both sticky and writable by everyone, which is when ownership decides. 0777
  // lacks the first property and 01775 the second, so there another user's link is followed.
  const struct {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"own link in a sticky shared folder", 01777, 0, 0, true},
      {"another user's link in a sticky shared folder", 01777, 0, other, false},
      {"the folder owner's link in a sticky shared folder", 01777, other, other, true},
      {"another user's link in a shared folder without the sticky bit", 0777, 0, other, true},
      {"another user's link in a sticky folder others cannot write", 01775, 0, other, true},
  };
  const fs::path privateFile = folder_ / "private";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because a followed link has replaced the text.
    std::ofstream(privateFile, std::ios::trunc) << "secret";
    const fs::path shared = folder_ / "shared";
    fs::remove_all(shared);
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    fs::create_symlink(privateFile, shared / "lab.BMR");
    // lchown changes the link itself; chown would follow it and give away the private file.
    ASSERT_EQ(lchown((shared / "lab.BMR").c_str(), c.linkOwner, c.linkOwner), 0);
    EXPECT_EQ(write(shared / "lab.BMR", "replaced"), c.followed) << reason_;
    EXPECT_EQ(contents(privateFile), c.followed ? "replaced" : "secret");
    EXPECT_TRUE(fs::is_symlink(shared / "lab.BMR"));
    if (!c.followed) {
      EXPECT_NE(reason_.find("not followed"), std::string::npos) << reason_;
    }
    std::string reason;
    // Opening must obey the same rule as replacing. It comes after the contents check because a
    // successful open without append empties the private file.
    const int fd = platform::openFileForWriting((shared / "lab.BMR").string(), false, &reason);
    EXPECT_EQ(fd >= 0, c.followed) << reason;
    if (fd >= 0) close(fd);
  }
}

// Two real accounts: another user's link in /tmp-like folder, and the victim saving through it.
TEST_F(FilesTest, AnotherUsersLinkCannotMakeTheVictimReplaceAPrivateFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two accounts";
  const fs::path shared = folder_ / "shared";
  const fs::path home = folder_ / "victim";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  // mkdtemp creates the folder for its owner alone; both accounts must be able to pass through it
  // to reach the paths below.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  fs::create_directory(home);
  std::ofstream(home / "private") << "secret";
  ASSERT_EQ(chmod((home / "private").c_str(), 0600), 0);
  for (const fs::path& path : {home, home / "private"}) {
    ASSERT_EQ(chown(path.c_str(), two_accounts::kVictim, two_accounts::kVictim), 0);
  }
  ASSERT_EQ(two_accounts::run(two_accounts::kAttacker, "ln -s " + (home / "private").string() +
                                                           " " + (shared / "lab.BMR").string()),
            0);
  const two_accounts::Output saved = two_accounts::runCapturing(
      two_accounts::kVictim,
      two_accounts::reachableCopy(PLATFORM_WRITE_FILE) + " " + (shared / "lab.BMR").string() + " replaced");
  EXPECT_EQ(saved.status, 1);
  EXPECT_NE(saved.text.find("not followed"), std::string::npos) << saved.text;
  // Root is held to the same rule: the link belongs to neither root nor the owner of the sticky
  // folder, so it is refused although root could write the target.
  EXPECT_FALSE(write(shared / "lab.BMR", "replaced by root"));
  EXPECT_EQ(contents(home / "private"), "secret");
  EXPECT_EQ(permissions(home / "private"), 0600u);
}

}  // namespace
