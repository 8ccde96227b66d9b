// The files the shared library itself reads and writes: the clock test table at its Windows path
// and the type library registration of the library file.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bellmor.h"
#include "platform/winpath.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Line ends are stripped, and a file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ClockTestFile, WritesTheTableAtTheTestPath) {
  TempFolder drives;
  platform_set_drive_root(drives.path().c_str());
  // The drive letter becomes a folder below the drive root, so c:\test is <root>/c/test. The test
  // creates it because the library does not.
  fs::create_directories(fs::path(drives.path()) / "c" / "test");
  const fs::path file = fs::path(drives.path()) / "c" / "test" / "fclocktest.txt";
  // Longer leftovers or an appended table would change the line count or the first line checked
  // below.
  std::ofstream(file) << "an older table that is replaced\n";

  ASSERT_EQ(BELLMOR_TestClockFrequency(), SUCCESSFUL);
  const std::vector<std::string> lines = readLines(file);
  ASSERT_EQ(lines.size(), 479u);
  EXPECT_EQ(lines.front(),
            "tFc:       0.100 tFclk:    1000.000 tR: 2000000.0 tR1: 200000000.0 tR2: 20000000.0 "
            "tR3: 2000000.0 aR1:  996093.8 aR2:  996093.8 aR3:    7803.9 err:  8.6 sR1:  255 "
            "sR2:  255 sR3:  199 200: 16  div: 8");
  // The drive root is set for the whole process, so it is dropped before the folder goes out of
  // scope and later tests could use it.
  platform_set_drive_root(nullptr);
}

TEST(ClockTestFile, MissingFolderIsReportedAndNotCreated) {
  TempFolder drives;
  platform_set_drive_root(drives.path().c_str());
  EXPECT_EQ(BELLMOR_TestClockFrequency(), ERROR_FILE_CREATION_ERROR_FCLOCKTEST);
  // Checks the root itself, so even an empty "c" folder left behind would fail.
  EXPECT_TRUE(fs::is_empty(drives.path()));
  platform_set_drive_root(nullptr);
}

// The test folder shared by everyone (sticky): the user's own link is followed and its file
// truncated; another user's link is not, so it cannot make this user overwrite a file of theirs.
TEST(ClockTestFile, LinkAtTheTestPathFollowsTheProtectedSymlinkRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempFolder drives;
  platform_set_drive_root(drives.path().c_str());
  const fs::path folder = fs::path(drives.path()) / "c" / "test";
  fs::create_directories(folder);
  // The rule concerns links in sticky, world-writable folders, so the mode has to be exactly of
  // that kind.
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  const fs::path target = fs::path(drives.path()) / "private.txt";
  // The first round uses a link of the running user, the second one of a different user id.
  for (const uid_t owner : {geteuid(), uid_t{61001}}) {
    SCOPED_TRACE(owner);
    // Written afresh in each round, because the first one replaces its content with the table.
    std::ofstream(target, std::ios::trunc) << "private\n";
    // Removes the link of the previous round and not its target; creating a link over an existing
    // name would fail.
    fs::remove(folder / "fclocktest.txt");
    fs::create_symlink(target, folder / "fclocktest.txt");
    // lchown changes the owner of the link itself, where chown would follow it to the target.
    ASSERT_EQ(lchown((folder / "fclocktest.txt").c_str(), owner, owner), 0);
    const bool own = owner == geteuid();
    EXPECT_EQ(BELLMOR_TestClockFrequency(),
              own ? SUCCESSFUL : ERROR_FILE_CREATION_ERROR_FCLOCKTEST);
    // 479 lines mean the table went through the link; one line means the target still holds
    // "private".
    EXPECT_EQ(readLines(target).size(), own ? 479u : 1u);
  }
  platform_set_drive_root(nullptr);
}

// Splits each line at its tabs. Empty fields are kept, so field positions stay fixed.
std::vector<std::vector<std::string>> registryEntries(const fs::path& file) {
  std::vector<std::vector<std::string>> entries;
  for (const std::string& line : readLines(file)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    // The text after the last tab ends the loop without being stored, so it is added here: six
    // tabs give seven fields.
    fields.push_back(line.substr(start));
    entries.push_back(fields);
  }
  return entries;
}

TEST(ComRegistration, RegistersTheEmbeddedTypeLibraryUnderTheLibraryFile) {
  TempFolder data;
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  char library[PATH_MAX];
  // The registration stores the resolved path, so the expected one is resolved as well before they
  // are compared.
  ASSERT_NE(::realpath(BELLMOR_LIBRARY_FILE, library), nullptr);
  const fs::path registry = fs::path(data.path()) / "bellmor" / "typelibs";

  ASSERT_EQ(DllRegisterServer(), 0);
  const auto entries = registryEntries(registry);
  ASSERT_EQ(entries.size(), 1u);
  // The four key fields, the help string, the library and its folder. parent_path() drops the
  // closing slash that the registry keeps, so it is added back.
  const std::vector<std::string> expected = {"{6F1C2A4E-93B7-4D5A-8E21-B3C7D05A9F16}",
                                             "1.0",
                                             "409",
                                             "win32",
                                             "BELLMOR 1.0 Type Library",
                                             library,
                                             fs::path(library).parent_path().string() + "/"};
  EXPECT_EQ(entries[0], expected);

  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_TRUE(registryEntries(registry).empty());
  // Unregistering again with no entry left still reports success.
  EXPECT_EQ(DllUnregisterServer(), 0);
}

}  // namespace
