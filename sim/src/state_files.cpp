#include "state_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sim {

std::string cardFileStem(const PciLocation& location) {
  return "card-" + std::to_string(location.bus) + "-" + std::to_string(location.slot) + "-" +
         std::to_string(location.function);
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
  bool written = fd >= 0 && writeAll(fd, text) && fsync(fd) == 0;
  const int writeErrno = errno;
  if (fd >= 0 && close(fd) != 0) written = false;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  *error = "cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno);
  unlink(temporary.c_str());
  return false;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (ec) *error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return text;
}

}  // namespace sim
