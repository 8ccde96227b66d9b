#include "card_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::unique_ptr<CardLock> flockFile(const std::filesystem::path& lockFile, bool wait,
                                    std::string* error) {
  // flock needs no write access, so a lock file that is read-only to this user still locks.
  const int fd = open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot open the lock file " + lockFile.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  int locked;
  do {
    locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (locked != 0 && wait && errno == EINTR);
  if (locked != 0) {
    if (wait) *error = "cannot lock " + lockFile.string() + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<FileLock>(fd);
}

}  // namespace

std::unique_ptr<CardLock> acquireFileLock(const std::filesystem::path& path, std::string* error) {
  return flockFile(path, false, error);
}

std::unique_ptr<CardLock> waitForFileLock(const std::filesystem::path& path, std::string* error) {
  return flockFile(path, true, error);
}

}  // namespace sim
