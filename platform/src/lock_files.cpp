#include "platform/lock_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

constexpr auto kSecondLook = std::chrono::milliseconds(100);

// True when the open lock file is flocked by nobody else, taking the flock if so.
bool takeUnheldLock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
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

}  // namespace platform
