#include "card_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace sim {

class InProcessLocks::Held : public CardLock {
 public:
  Held(InProcessLocks& owner, Key key) : owner_(owner), key_(key) {}
  ~Held() override {
    std::lock_guard lock(owner_.mutex_);
    owner_.held_.erase(key_);
  }

 private:
  InProcessLocks& owner_;
  Key key_;
};

std::unique_ptr<CardLock> InProcessLocks::acquire(const PciLocation& location) {
  const Key key{location.bus, location.slot, location.function};
  std::lock_guard lock(mutex_);
  if (!held_.insert(key).second) return nullptr;
  return std::make_unique<Held>(*this, key);
}

namespace {

class FileLock : public CardLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override { close(fd_); }  // closing the descriptor releases the flock

 private:
  int fd_;
};

// Opens the lock file, private to the user: anyone who can open a file can flock it, even
// read-only, so another user must not reach it. Refuses what is not the user's regular file (a
// pipe there would block an open that waits for a writer, so none waits).
int openLockFile(const std::filesystem::path& lockFile, std::string* error) {
  constexpr mode_t kPrivateFile = 0600;
  const int fd =
      open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kPrivateFile);
  if (fd < 0) {
    *error = "cannot open the lock file " + lockFile.string() + ": " + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  const char* refusal = nullptr;
  if (fstat(fd, &status) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    refusal = "not a regular file";
  } else if (status.st_uid != geteuid()) {
    refusal = "it belongs to another user";
  } else if ((status.st_mode & 0777) != kPrivateFile && fchmod(fd, kPrivateFile) != 0) {
    refusal = std::strerror(errno);
  }
  if (refusal == nullptr) return fd;
  *error = "cannot use the lock file " + lockFile.string() + ": " + refusal;
  close(fd);
  return -1;
}

}  // namespace

std::unique_ptr<CardLock> acquireFileLock(const std::filesystem::path& path, std::string* error) {
  const int fd = openLockFile(path, error);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FileLock>(fd);
}

std::unique_ptr<CardLock> waitForFileLock(const std::filesystem::path& path,
                                          std::chrono::milliseconds longest, std::string* error) {
  constexpr auto kPoll = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + longest;
  for (;;) {
    auto lock = acquireFileLock(path, error);
    if (lock || !error->empty()) return lock;
    if (std::chrono::steady_clock::now() >= deadline) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(longest.count()) / 1000);
      *error = "another program has held " + path.string() + " for more than " + seconds +
               " s; nothing was changed, run again when it is done";
      return nullptr;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace sim
