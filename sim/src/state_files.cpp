#include "state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writeStateFile(const std::filesystem::path& path, const std::string& text,
                    platform::Durability durability, std::string* error) {
  constexpr mode_t kPrivateFile = 0600;
  std::string reason;
  // The state folder is private: none of its files is a link, so a link found there was planted
  // while the folder was open to others and is never followed.
  const platform::WriteOptions options{durability, kPrivateFile, /*followLinks=*/false};
  if (platform::writeFileAtomically(path.string(), text, options, &reason)) {
    return true;
  }
  *error = "cannot write " + path.string() + ": " + reason;
  return false;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) {
      *error = "cannot read " + path.string() + ": a symbolic link, which is not followed here";
    } else if (errno != ENOENT) {
      *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    }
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
