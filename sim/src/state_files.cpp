#include "state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace sim {

std::string cardFileStem(const PciLocation& location) {
  return "card-" + std::to_string(location.bus) + "-" + std::to_string(location.slot) + "-" +
         std::to_string(location.function);
}

std::filesystem::path cardLockPath(const std::filesystem::path& folder,
                                   const PciLocation& location) {
  return folder / (cardFileStem(location) + ".lock");
}

namespace {

std::atomic<unsigned> temporaryCounter{0};

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, const std::string& text,
                         std::string* error) {
  std::filesystem::path temporary = path;
  temporary += ".tmp." + std::to_string(getpid()) + "." + std::to_string(temporaryCounter++);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  bool written = writeAll(fd, text) && fsync(fd) == 0;
  int failure = errno;
  if (close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) failure = errno;
  *error = "cannot write " + path.string() + ": " + std::strerror(failure);
  unlink(temporary.c_str());
  return false;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Read with plain system calls: a folder or an unreadable file in the state folder is an error
  // to report, never an exception out of a stream.
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *error = "cannot read " + path.string() + ": not a regular file";
    close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path.string() + ": " + std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace sim
