#include "platform/lock_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "unique_fd.h"

namespace platform {
namespace {

constexpr auto kSecondLook = std::chrono::milliseconds(100);

constexpr size_t kSaveFileLetters = 6;  // QSaveFile's ".XXXXXX"

// True when the open lock file is flocked by nobody else, taking the flock if so.
bool takeUnheldLock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool isSaveFileOf(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + 1 + kSaveFileLetters || !name.starts_with(base) ||
      name[base.size()] != '.') {
    return false;
  }
  return std::all_of(name.begin() + static_cast<long>(base.size()) + 1, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The names in `folder` of the temporary files of `base`.
std::vector<std::string> saveFilesOf(int folder, std::string_view base) {
  std::vector<std::string> names;
  UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* entries = readable.valid() ? fdopendir(readable.get()) : nullptr;
  if (entries == nullptr) return names;
  readable.release();  // the stream owns it now
  while (const dirent* entry = readdir(entries))
    if (isSaveFileOf(entry->d_name, base)) names.emplace_back(entry->d_name);
  closedir(entries);
  return names;
}

// The lock file "<base>.lock" in `folder`, taken as QLockFile takes it; invalid when another
// writer has it.
UniqueFd takeLock(int folder, const std::string& lockName) {
  UniqueFd lock(
      openat(folder, lockName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (lock.valid() && !takeUnheldLock(lock.get())) return UniqueFd();
  return lock;
}

}  // namespace

void removeAbandonedLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  bool abandoned = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && takeUnheldLock(fd);
  if (abandoned && opened.st_size == 0) {
    flock(fd, LOCK_UN);
    std::this_thread::sleep_for(kSecondLook);
    abandoned = fstat(fd, &opened) == 0 && opened.st_size == 0 && takeUnheldLock(fd);
  }
  // Unlinked under the flock, and only while the path still names the file that was looked at.
  struct stat named {};
  if (abandoned && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    unlink(path.c_str());
  }
  close(fd);
}

void removeLeftoversOfKilledWriters(const std::string& file) {
  const std::string lockName = file + ".lock";
  removeAbandonedLockFile(lockName);
  const size_t slash = file.find_last_of('/');
  const std::string folderPath = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  UniqueFd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return;
  const std::vector<std::string> left = saveFilesOf(folder.get(), base);
  if (left.empty()) return;  // mostly: no lock is taken then
  const std::string lockBase = base + ".lock";
  UniqueFd lock = takeLock(folder.get(), lockBase);
  if (!lock.valid()) return;
  for (const std::string& name : left) {
    struct stat status {};
    if (fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == geteuid()) {
      unlinkat(folder.get(), name.c_str(), 0);
    }
  }
  unlinkat(folder.get(), lockBase.c_str(), 0);  // still flocked, so nobody took it meanwhile
}

}  // namespace platform
