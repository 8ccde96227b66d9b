/*
 * Converts a board setting to and from a fixed little-endian byte image, and loads and saves that
 * image as a file. Encoding and decoding both walk the members through forEachWord, so one list
 * fixes the layout for both directions. Loading opens the path, confirms a regular file, reads a
 * whole image and only then decodes it into the caller's setting. Saving encodes first and hands
 * the bytes to the platform's atomic writer.
 */
#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/files.h"

namespace bellmor::config {
namespace {

// Visits the 56 words of a setting in file order; `visit` receives an int32_t or float lvalue.
template <typename Setting, typename Visit>
void forEachWord(Setting& s, Visit visit) {
  // The order of these visits is the file layout: moving a line makes existing files decode into
  // the wrong members. 56 words of 4 bytes fill the 224-byte image exactly, so an added member
  // would run past its end unless kSettingsFileSize grows too.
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

// Shifting makes the result independent of the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
void putLittleEndian(uint8_t* out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t getLittleEndian(const uint8_t* in) {
  uint32_t word = 0;
  // The cast comes before the shift because a uint8_t would otherwise promote to signed int, and a
  // byte of 0x80 or more shifted by 24 would reach the sign bit.
  for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(in[i]) << (8 * i);
  return word;
}

constexpr size_t kReadFailed = static_cast<size_t>(-1);

// Reads until `size` bytes or the end of the file; kReadFailed with errno set on an error.
size_t readUpTo(int fd, uint8_t* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kReadFailed;
    // End of file gives a short count rather than an error; loadSettingsFile reports it as
    // UnexpectedFormat.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

SettingsImage encodeSettings(const BoardSetting& setting) {
  SettingsImage image{};
  size_t offset = 0;
  forEachWord(setting, [&](const auto& value) {
    // Copies the bit pattern, so a float keeps its exact value instead of being converted to an
    // integer.
    putLittleEndian(image.data() + offset, std::bit_cast<uint32_t>(value));
    offset += 4;
  });
  return image;
}

BoardSetting decodeSettings(const SettingsImage& image) {
  BoardSetting setting;
  size_t offset = 0;
  forEachWord(setting, [&](auto& value) {
    value = std::bit_cast<std::remove_reference_t<decltype(value)>>(
        getLittleEndian(image.data() + offset));
    offset += 4;
  });
  return setting;
}

const char* fileStatusMessage(FileStatus status) {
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

FileStatus loadSettingsFile(const QString& path, BoardSetting& setting, std::string* reason) {
  const std::string name = QFile::encodeName(path).toStdString();
  // The reason is taken at the failing call, before closing the file can change errno.
  const auto openFailed = [&] {
    if (reason) *reason = std::strerror(errno);
    return FileStatus::OpenFailed;
  };
  // Non-blocking, so that a pipe or device given as a settings file cannot stall the program;
  // only a regular file is read.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return openFailed();
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return openFailed();
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    if (reason) *reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return FileStatus::OpenFailed;
  }
  SettingsImage image{};
  const size_t got = readUpTo(fd, image.data(), image.size());
  const int error = errno;
  close(fd);
  errno = error;
  if (got == kReadFailed) return openFailed();
  // A file of 223 bytes stops here, with `*reason` untouched.
  if (got < image.size()) return FileStatus::UnexpectedFormat;
  setting = decodeSettings(image);
  return FileStatus::Ok;
}

FileStatus saveSettingsFile(const QString& path, const BoardSetting& setting, std::string* reason) {
  const SettingsImage image = encodeSettings(setting);
  // The length is passed explicitly because the image may contain zero bytes.
  const std::string bytes(reinterpret_cast<const char*>(image.data()), image.size());
  std::string why;
  if (platform::writeFileAtomically(QFile::encodeName(path).toStdString(), bytes, {}, &why)) {
    return FileStatus::Ok;
  }
  if (reason) *reason = why;
  return FileStatus::SaveFailed;
}

}  // namespace bellmor::config
