/*
 * Checks how the per-user data, state and runtime folders are chosen from environment variables,
 * the home folder and the user database, and how folders are created. The tests change the
 * variables through a guard object that restores them, and do their file work below a fresh
 * temporary folder that they remove at the end. Part of the last test needs root, since it gives
 * folders to another account.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "two_accounts.h"

namespace {

using platform::UserFolder;
using platform::userFolderPath;

// Sets environment variables for the test's life and restores them afterwards.
class Environment {
 public:
  // The first call for a name records what the process had, nullopt when it was unset. Later calls
  // leave that record alone, so the destructor brings back the original and not a value set by the
  // test. A null value removes the variable.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserFolders, VariableThenHomeThenAccountAndNeverARelativePath) {
  // An account without an entry in the user database has no home of its own: nothing then.
  const passwd* account = getpwuid(geteuid());
  // Copied into a string before the function under test runs, because getpwuid returns static
  // storage that a later lookup may overwrite.
  const std::optional<std::string> accountData =
      account ? std::optional<std::string>(std::string(account->pw_dir) + "/.local/share")
              : std::nullopt;
  const struct {
    const char* xdg;
    const char* home;
    std::optional<std::string> data;
  } cases[] = {
      {"/x", "/h", "/x"},
      {nullptr, "/h", "/h/.local/share"},
      {"relative/x", "/h", "/h/.local/share"},  // a relative variable does not count
      {"", "/h", "/h/.local/share"},
      {nullptr, nullptr, accountData},
      {nullptr, "relative", accountData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-"));
    // Built anew in each round, so its destructor puts both variables back before the next case
    // sets its own.
    Environment environment;
    environment.set("XDG_DATA_HOME", c.xdg);
    environment.set("HOME", c.home);
    EXPECT_EQ(userFolderPath(UserFolder::Data), c.data);
  }
  Environment environment;
  environment.set("HOME", "/h");
  environment.set("XDG_STATE_HOME", "/s");
  EXPECT_EQ(userFolderPath(UserFolder::State), "/s");
  environment.set("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(userFolderPath(UserFolder::State), "/h/.local/state");
}

TEST(UserFolders, CreatedFoldersArePrivateAndExistingOnesKeepTheirMode) {
  std::string pattern = (std::filesystem::temp_directory_path() / "user-folders-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path base = pattern;
  // mkdtemp makes the folder with mode 0700. Changing it to 0755 lets the check further down tell
  // that createFolders left an existing folder's mode alone.
  ASSERT_EQ(chmod(base.c_str(), 0755), 0);
  std::string reason;
  ASSERT_TRUE(platform::createFolders((base / "a/b/c").string(), &reason)) << reason;
  // The parents made on the way must be private too, not just the last folder.
  for (const char* folder : {"a", "a/b", "a/b/c"}) {
    struct stat status {};
    ASSERT_EQ(stat((base / folder).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
  }
  struct stat status {};
  ASSERT_EQ(stat(base.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  EXPECT_TRUE(platform::createFolders((base / "a/b").string(), &reason)) << reason;
  // The link leads to a device, which exists but is no folder, so both the path itself and a path
  // below it fail with the text of ENOTDIR.
  std::filesystem::create_symlink("/dev/null", base / "file");
  EXPECT_FALSE(platform::createFolders((base / "file").string(), &reason));
  EXPECT_EQ(reason, std::strerror(ENOTDIR));
  EXPECT_FALSE(platform::createFolders((base / "file/below").string(), &reason));
  EXPECT_EQ(reason, std::strerror(ENOTDIR));
  std::filesystem::remove_all(base);
}

// Uses lstat, so a link would give its own mode and not its target's. A path that cannot be
// examined gives 0, which no check here expects.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sockets of the user's programs go only into a folder that nobody else may enter: the runtime
// folder when it is one, else a folder of the program's own in the state folder, never /tmp.
TEST(UserFolders, TheRuntimeFolderIsOnlyEverOneThatNobodyElseMayEnter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "user-folders-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path base = pattern;
  for (const auto& [name, mode] : {std::pair{"private", 0700}, {"open", 0755}}) {
    std::filesystem::create_directory(base / name);
    // Set explicitly because the mode that create_directory gives depends on the umask.
    ASSERT_EQ(chmod((base / name).c_str(), mode), 0);
  }
  // The target by itself would qualify, so this case shows that a link is turned down whatever it
  // leads to.
  std::filesystem::create_symlink(base / "private", base / "link");
  const std::string own = (base / "state/bellmor-runtime").string();
  Environment environment;
  environment.set("XDG_STATE_HOME", (base / "state").c_str());
  const struct {
    std::optional<std::string> runtime;
    std::string chosen;
    std::optional<std::string> session;  // userRuntimeFolder: no folder of the program's own
  } cases[] = {
      {(base / "private").string(), (base / "private").string(), (base / "private").string()},
      {(base / "open").string(), own, std::nullopt},
      {(base / "link").string(), own, std::nullopt},
      {(base / "missing").string(), own, std::nullopt},
      {"relative", own, std::nullopt},
      {std::nullopt, own, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runtime.value_or("-"));
    environment.set("XDG_RUNTIME_DIR", c.runtime ? c.runtime->c_str() : nullptr);
    std::string reason;
    EXPECT_EQ(platform::privateRuntimeFolder(&reason), c.chosen) << reason;
    EXPECT_EQ(platform::userRuntimeFolder(), c.session);
  }
  EXPECT_EQ(modeOf(own), 0700u);
  ASSERT_EQ(chmod(own.c_str(), 0755), 0);  // the program's own folder, opened by hand
  std::string reason;
  EXPECT_EQ(platform::privateRuntimeFolder(&reason), own) << reason;
  EXPECT_EQ(modeOf(own), 0700u);

  // Folders that another account owns (only root can make them).
  if (geteuid() == 0) {
    constexpr uid_t kOther = two_accounts::kAttacker;
    // The mode is still 0700, so the owner alone makes this folder unfit.
    ASSERT_EQ(chown((base / "private").c_str(), kOther, kOther), 0);
    environment.set("XDG_RUNTIME_DIR", (base / "private").c_str());
    EXPECT_EQ(platform::privateRuntimeFolder(&reason), own) << reason;
    // Now neither folder belongs to the caller and there is nothing left to fall back on.
    ASSERT_EQ(chown(own.c_str(), kOther, kOther), 0);
    EXPECT_EQ(platform::privateRuntimeFolder(&reason), std::nullopt);
    EXPECT_EQ(reason, own + ": the folder belongs to another user");
  }
  std::filesystem::remove_all(base);
}

}  // namespace
