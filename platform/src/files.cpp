// Atomic, link-safe file writes. Every step works relative to a descriptor of the folder that
// holds the file, so the folder that was checked is the folder that is written.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "unique_fd.h"

namespace platform {
namespace {

std::atomic<bool> unnamedFilesRefused{false};

constexpr int kMostLinksFollowed = 40;  // as the kernel, before ELOOP
constexpr int kNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;
constexpr char kLinkRefused[] =
    "the symbolic link belongs to another user and lies in a folder that everyone can write to "
    "(sticky): it is not followed";

// Where a write goes: the folder, the file's name in it and what that name holds now.
struct Target {
  UniqueFd folder;  // O_PATH
  std::string name;
  std::optional<struct stat> existing;  // never a symbolic link
};

bool fail(std::string* reason, const char* text) {
  *reason = text;
  return false;
}

bool failWithErrno(std::string* reason) {
  return fail(reason, std::strerror(errno));
}

// The kernel's protected-symlink rule (fs.protected_symlinks = 1).
bool mayFollowLink(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link.st_uid;
}

std::optional<std::string> readLink(int folder, const std::string& name) {
  std::string target(4096, '\0');
  const ssize_t length = readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<size_t>(length) == target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  return target;
}

// The folder that holds what `path` names, opened from `base`, and the name in it.
std::optional<Target> openParent(int base, const std::string& path, std::string* reason) {
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  Target target;
  target.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (target.name.empty() || target.name == "." || target.name == "..") {
    fail(reason, std::strerror(path.empty() ? ENOENT : EISDIR));
    return std::nullopt;
  }
  target.folder = UniqueFd(openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!target.folder.valid()) {
    failWithErrno(reason);
    return std::nullopt;
  }
  return target;
}

// Resolves `path` to its folder and the name of a file that is not a link, following links of
// the last component under the protected-symlink rule (or refusing them all when `followLinks` is
// false); relative link targets start at the link's folder.
std::optional<Target> resolve(std::string path, bool followLinks, std::string* reason) {
  UniqueFd base;
  for (int followed = 0;; ++followed) {
    std::optional<Target> target = openParent(base.valid() ? base.get() : AT_FDCWD, path, reason);
    if (!target) return std::nullopt;
    const int folder = target->folder.get();
    struct stat status {};
    if (fstatat(folder, target->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return target;
      failWithErrno(reason);
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      target->existing = status;
      return target;
    }
    struct stat folderStatus {};
    if (fstat(folder, &folderStatus) != 0) {
      failWithErrno(reason);
      return std::nullopt;
    }
    if (!followLinks) {
      fail(reason, "a symbolic link, which is not followed here");
      return std::nullopt;
    }
    if (!mayFollowLink(status, folderStatus)) {
      fail(reason, kLinkRefused);
      return std::nullopt;
    }
    const std::optional<std::string> next = readLink(folder, target->name);
    if (followed == kMostLinksFollowed || !next) {
      fail(reason, std::strerror(next ? ELOOP : errno));
      return std::nullopt;
    }
    path = *next;
    base = std::move(target->folder);
  }
}

// "<prefix><process id>-<random letters>": the process id tells a name whose writer is gone.
std::string temporaryName() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[8] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without a random source a counter still differs; O_EXCL and link's EEXIST catch clashes.
    static std::atomic<unsigned> counter{0};
    const unsigned count = counter++;
    std::memcpy(random, &count, sizeof count);
  }
  std::string name = kTemporaryPrefix + std::to_string(getpid()) + "-";
  for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

// The process id in a temporary name, or nothing for another name.
std::optional<pid_t> writerOf(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
  name.remove_prefix(sizeof kTemporaryPrefix - 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() || *end != '-') return std::nullopt;
  return pid;
}

// True when the temporary file `name` in `folder` was left by a writer that is gone: its process
// is not running here, and nobody holds the flock that every writer keeps on its file while it
// writes (which also covers a writer whose process this one cannot see).
bool isAbandoned(int folder, const char* name) {
  const std::optional<pid_t> writer = writerOf(name);
  if (!writer || *writer <= 0 || *writer == getpid() || kill(*writer, 0) == 0 || errno != ESRCH) {
    return false;
  }
  UniqueFd left(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {
  }, named{};
  return left.valid() && fstat(left.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
         opened.st_uid == geteuid() && flock(left.get(), LOCK_EX | LOCK_NB) == 0 &&
         fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
         named.st_dev == opened.st_dev;
}

// Removes the temporary files that writers killed between linking and renaming left in the
// folder: the user's own regular files of writers that are gone.
void clearAbandoned(int folder) {
  UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* entries = readable.valid() ? fdopendir(readable.get()) : nullptr;
  if (entries == nullptr) return;
  readable.release();  // the stream owns it now
  while (const dirent* entry = readdir(entries))
    if (isAbandoned(dirfd(entries), entry->d_name)) unlinkat(dirfd(entries), entry->d_name, 0);
  closedir(entries);
}

// Calls `create(name)` with fresh temporary names until one is free; the name taken, or nothing
// with errno set.
template <typename Create>
std::optional<std::string> underFreeName(Create create) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = temporaryName();
    if (create(name)) return name;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Gives the unnamed file `fd` the name `name` in `folder`; false with errno set (EEXIST when the
// name is taken).
bool linkUnnamed(int fd, int folder, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc the descriptor itself can be linked, where the process may do that.
  return linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;  // nothing written and no error named: the disk took no more
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The data of one write on its way into place: an unnamed file, or a named one when `named`.
struct Pending {
  UniqueFd file;
  std::optional<std::string> named;
};

// The pending file is flocked until the write ends, so that other writers can tell its temporary
// name from one that a killed writer left.
std::optional<Pending> createPending(int folder, mode_t mode) {
  Pending pending;
  if (!unnamedFilesRefused) {
    pending.file = UniqueFd(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (pending.file.valid()) {
      flock(pending.file.get(), LOCK_EX);
      return pending;
    }
    // The file system or the kernel has no unnamed files; anything else is a real failure.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  }
  pending.named = underFreeName([&](const std::string& name) {
    pending.file = UniqueFd(
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    return pending.file.valid();
  });
  if (!pending.named) return std::nullopt;
  flock(pending.file.get(), LOCK_EX);
  return pending;
}

// Puts the complete pending file in place of `name`; false with errno set.
bool commit(Pending& pending, const Target& target) {
  const int folder = target.folder.get();
  if (!pending.named) {
    if (!target.existing && linkUnnamed(pending.file.get(), folder, target.name.c_str())) {
      return true;
    }
    if (target.existing || errno == EEXIST) {
      pending.named = underFreeName([&](const std::string& name) {
        return linkUnnamed(pending.file.get(), folder, name.c_str());
      });
    }
    if (!pending.named) return false;
  }
  return renameat(folder, pending.named->c_str(), folder, target.name.c_str()) == 0;
}

void syncFolder(int folder) {
  UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.valid()) fsync(readable.get());
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         const WriteOptions& options, std::string* reason) {
  std::optional<Target> target = resolve(path, options.followLinks, reason);
  if (!target) return false;
  if (target->existing && !S_ISREG(target->existing->st_mode)) {
    return fail(reason,
                S_ISDIR(target->existing->st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  // An explicit mode and a replaced file's mode are given exactly; a new file's default goes
  // through the umask as the kernel applies it at creation.
  std::optional<mode_t> exactMode = options.mode;
  if (!exactMode && target->existing) exactMode = target->existing->st_mode;
  if (exactMode) *exactMode &= kPermissionBits;
  std::optional<Pending> pending =
      createPending(target->folder.get(), exactMode.value_or(kNewFileMode));
  if (!pending) return failWithErrno(reason);
  const bool written =
      (!exactMode || fchmod(pending->file.get(), *exactMode) == 0) &&
      writeAll(pending->file.get(), bytes) &&
      (options.durability == Durability::Volatile || fsync(pending->file.get()) == 0) &&
      commit(*pending, *target);
  if (!written) {
    failWithErrno(reason);
    if (pending->named) unlinkat(target->folder.get(), pending->named->c_str(), 0);
    return false;
  }
  if (options.durability == Durability::Durable) syncFolder(target->folder.get());
  clearAbandoned(target->folder.get());
  return true;
}

int openFileForWriting(const std::string& path, bool append, std::string* reason) {
  std::optional<Target> target = resolve(path, true, reason);
  if (!target) return -1;
  if (target->existing && S_ISDIR(target->existing->st_mode)) {
    fail(reason, std::strerror(EISDIR));
    return -1;
  }
  // O_NOFOLLOW: a link put in place since the name was resolved is refused, not followed.
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  UniqueFd file(openat(target->folder.get(), target->name.c_str(), flags, kNewFileMode));
  if (!file.valid()) {
    failWithErrno(reason);
    return -1;
  }
  const int status = fcntl(file.get(), F_GETFL);
  if (status < 0 || fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    failWithErrno(reason);
    return -1;
  }
  return file.release();
}

bool isRegularFileOrMissing(const std::string& path, std::string* reason) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return true;
    return failWithErrno(reason);
  }
  if (S_ISREG(status.st_mode)) return true;
  if (S_ISFIFO(status.st_mode)) return fail(reason, "a pipe, not a regular file");
  if (S_ISDIR(status.st_mode)) return fail(reason, "a folder, not a regular file");
  if (S_ISSOCK(status.st_mode)) return fail(reason, "a socket, not a regular file");
  return fail(reason, "a device, not a regular file");
}

std::optional<std::string> readRegularFile(const std::string& path, size_t mostBytes,
                                           bool followLinks, std::string* reason) {
  reason->clear();
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  const UniqueFd fd(open(path.c_str(), flags));
  if (!fd.valid()) {
    if (errno == ELOOP && !followLinks)
      *reason = "a symbolic link, which is not followed here";
    else if (errno != ENOENT)
      *reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    *reason = "not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) return text;
    if (text.size() + static_cast<size_t>(n) > mostBytes) {
      *reason = "larger than " + std::to_string(mostBytes) + " bytes";
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
}

void refuseUnnamedFilesForTests(bool refuse) {
  unnamedFilesRefused = refuse;
}

}  // namespace platform
