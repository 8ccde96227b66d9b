// The per-user folders: the environment first, then the account.
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::optional<std::string> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  const passwd* account = getpwuid(geteuid());
  if (account == nullptr || account->pw_dir == nullptr || account->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(account->pw_dir);
}

// Each folder of the path from the top down; false with errno set when one cannot be made.
bool createEachFolder(const std::string& path, mode_t mode) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

constexpr mode_t kOthersAccess = 0077;

// Why `path` is not a folder of the user's own that nobody else may enter; none when it is.
std::optional<std::string> whyNotPrivate(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "not a folder";
  if (status.st_uid != geteuid()) return "the folder belongs to another user";
  if ((status.st_mode & kOthersAccess) != 0) return "others may enter the folder";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> userFolderPath(UserFolder folder) {
  struct Rule {
    const char* variable;
    const char* belowHome;
  };
  static constexpr Rule kRules[] = {
      {"XDG_DATA_HOME", "/.local/share"},
      {"XDG_STATE_HOME", "/.local/state"},
  };
  const Rule& rule = kRules[static_cast<int>(folder)];
  if (auto set = absoluteVariable(rule.variable)) return set;
  if (auto home = homeFolder()) return *home + rule.belowHome;
  return std::nullopt;
}

std::optional<std::string> userRuntimeFolder() {
  const auto runtime = absoluteVariable("XDG_RUNTIME_DIR");
  if (runtime && !whyNotPrivate(*runtime)) return runtime;
  return std::nullopt;
}

std::optional<std::string> privateRuntimeFolder(std::string* reason) {
  if (const auto runtime = userRuntimeFolder()) return runtime;
  const std::optional<std::string> state = userFolderPath(UserFolder::State);
  if (!state) {
    *reason = "the user has no home folder";
    return std::nullopt;
  }
  const std::string folder = *state + "/bellmor-runtime";
  if (!createFolders(folder, reason)) {
    *reason = folder + ": " + *reason;
    return std::nullopt;
  }
  // The program's own folder: one that was opened to others is closed again.
  struct stat status {};
  if (lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == geteuid() && (status.st_mode & kOthersAccess) != 0) {
    chmod(folder.c_str(), status.st_mode & 0700);
  }
  if (const auto problem = whyNotPrivate(folder)) {
    *reason = folder + ": " + *problem;
    return std::nullopt;
  }
  return folder;
}

bool createFolders(const std::string& path, std::string* reason, mode_t mode) {
  // The folder itself first: mostly it exists already or lacks only itself, which one call settles.
  const bool made = mkdir(path.c_str(), mode) == 0 || errno == EEXIST ||
                    (errno == ENOENT && createEachFolder(path, mode));
  if (!made) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    *reason = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace platform
