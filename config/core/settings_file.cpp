#include "settings_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

namespace bellmor::config {
namespace {

// Visits the 56 words of a setting in file order; `visit` receives an int32_t or float lvalue.
template <typename Setting, typename Visit>
void ForEachWord(Setting& s, Visit visit) {
  visit(s.m_boardNumber);
  for (auto& v : s.m_clockFrequency) visit(v);
  for (auto& v : s.m_bypass) visit(v);
  for (auto& v : s.m_acCouple) visit(v);
  for (auto& v : s.m_gain) visit(v);
  for (auto& v : s.m_filterType) visit(v);
  for (auto& v : s.m_clockSource) visit(v);
  for (auto& v : s.m_fc) visit(v);
  visit(s.m_pacerClockSource);
  visit(s.m_pacerClockDivider);
  visit(s.m_bandPassMode);
}

void PutLittleEndian(uint8_t* out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t GetLittleEndian(const uint8_t* in) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(in[i]) << (8 * i);
  return word;
}

// Writes every byte or reports failure; a short write is a failure, not a success.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;  // nothing written and no error named: the disk took no more
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

constexpr size_t kReadFailed = static_cast<size_t>(-1);

// Reads until `size` bytes or the end of the file; kReadFailed with errno set on an error.
size_t ReadUpTo(int fd, uint8_t* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kReadFailed;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// A replaced file keeps its permissions; a new one gets the usual mode under the umask.
mode_t NewFileMode(const std::string& target) {
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The rename that completes a save replaces whatever the path names. A symbolic link is followed
// so that the link stays and its file gets the new setting; anything but a regular file (a
// device, a pipe, a folder) is refused rather than replaced. Returns the reason of a refusal,
// else null with `target` naming the file to replace.
const char* ResolveReplacedFile(std::string& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (!fs::exists(status)) return nullptr;  // a new file; a missing folder is found on writing
  if (fs::is_directory(status)) return std::strerror(EISDIR);
  if (!fs::is_regular_file(status)) return "not a regular file";
  const fs::path resolved = fs::canonical(target, error);
  if (error) return std::strerror(error.value());
  target = resolved.string();
  return nullptr;
}

}  // namespace

SettingsImage EncodeSettings(const BoardSetting& setting) {
  SettingsImage image{};
  size_t offset = 0;
  ForEachWord(setting, [&](const auto& value) {
    PutLittleEndian(image.data() + offset, std::bit_cast<uint32_t>(value));
    offset += 4;
  });
  return image;
}

BoardSetting DecodeSettings(const SettingsImage& image) {
  BoardSetting setting;
  size_t offset = 0;
  ForEachWord(setting, [&](auto& value) {
    value = std::bit_cast<std::remove_reference_t<decltype(value)>>(
        GetLittleEndian(image.data() + offset));
    offset += 4;
  });
  return setting;
}

const char* FileStatusMessage(FileStatus status) {
  switch (status) {
    case FileStatus::Ok:
      return "";
    case FileStatus::OpenFailed:
      return "Failed to open document.";
    case FileStatus::UnexpectedFormat:
      return "Unexpected file format.";
    case FileStatus::SaveFailed:
      return "Failed to save document.";
  }
  return "";
}

FileStatus LoadSettingsFile(const QString& path, BoardSetting& setting, std::string* reason) {
  const std::string name = QFile::encodeName(path).toStdString();
  // The reason is taken at the failing call, before closing the file can change errno.
  const auto openFailed = [&] {
    if (reason) *reason = std::strerror(errno);
    return FileStatus::OpenFailed;
  };
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return openFailed();
  SettingsImage image{};
  const size_t got = ReadUpTo(fd, image.data(), image.size());
  const int error = errno;
  close(fd);
  errno = error;
  if (got == kReadFailed) return openFailed();
  if (got < image.size()) return FileStatus::UnexpectedFormat;
  setting = DecodeSettings(image);
  return FileStatus::Ok;
}

FileStatus SaveSettingsFile(const QString& path, const BoardSetting& setting, std::string* reason) {
  const SettingsImage image = EncodeSettings(setting);
  std::string target = QFile::encodeName(path).toStdString();
  if (const char* refusal = ResolveReplacedFile(target)) {
    if (reason) *reason = refusal;
    return FileStatus::SaveFailed;
  }
  const std::string folder = std::filesystem::path(target).parent_path().string();
  std::string temporary = (folder.empty() ? std::string(".") : folder) + "/.bellmor-save-XXXXXX";
  // The reason is taken at the failing call, before the clean-up can change errno.
  const auto saveFailed = [&](bool removeTemporary) {
    if (reason) *reason = std::strerror(errno);
    if (removeTemporary) unlink(temporary.c_str());
    return FileStatus::SaveFailed;
  };
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return saveFailed(false);
  if (fchmod(fd, NewFileMode(target)) != 0 || !WriteAll(fd, image.data(), image.size()) ||
      fsync(fd) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return saveFailed(true);
  }
  if (close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) return saveFailed(true);
  return FileStatus::Ok;
}

}  // namespace bellmor::config
