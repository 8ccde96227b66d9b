// Windows paths mapped under a drive root: "x:\a\b" -> "<root>/x/a/b".
#include "platform/winpath.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/c_boundary.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace {

std::mutex rootMutex;
std::optional<std::string> rootOverride;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Nothing when no root is set and the user has no data folder.
std::optional<std::string> driveRoot() {
  {
    std::lock_guard lock(rootMutex);
    if (rootOverride) return *rootOverride;
  }
  if (std::string root = environment("BELLMOR_DRIVE_ROOT"); !root.empty()) return root;
  const std::optional<std::string> data = platform::userFolderPath(platform::UserFolder::Data);
  if (!data) return std::nullopt;
  return *data + "/bellmor/drives";
}

// fopen, except that a write or append mode opens through the link-safe files layer, which
// opens for writing only.
FILE* openNative(const std::string& path, const char* mode) {
  if (mode[0] != 'w' && mode[0] != 'a') return std::fopen(path.c_str(), mode);
  if (std::strchr(mode, '+') != nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  std::string reason;
  const int fd = platform::openFileForWriting(path, mode[0] == 'a', &reason);
  if (fd < 0) {
    // The caller sees only a null file, as from fopen: say why, where a person can read it.
    const int error = errno;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), reason.c_str());
    errno = error;
    return nullptr;
  }
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The path below the drive with slashes, empty and "." components dropped; nothing when a
// component is "..".
std::optional<std::string> relativePart(const char* rest) {
  std::string result;
  std::string component;
  auto flush = [&]() {
    if (component == "..") return false;
    if (!component.empty() && component != ".") result += "/" + component;
    component.clear();
    return true;
  };
  for (const char* p = rest; *p != '\0'; ++p) {
    if (isSeparator(*p)) {
      if (!flush()) return std::nullopt;
    } else {
      component += *p;
    }
  }
  if (!flush()) return std::nullopt;
  return result;
}

}  // namespace

extern "C" {

int platform_native_path(const char* windows_path, char* out, size_t out_size) {
  return platform::contain("platform", "platform_native_path", 0, [&]() -> int {
    if (windows_path == nullptr || out == nullptr || out_size == 0) return 0;
    const unsigned char drive = static_cast<unsigned char>(windows_path[0]);
    if (!std::isalpha(drive) || windows_path[1] != ':' || !isSeparator(windows_path[2])) return 0;
    const std::optional<std::string> below = relativePart(windows_path + 3);
    const std::optional<std::string> root = driveRoot();
    if (!below || !root) return 0;
    const std::string native = *root + "/" + static_cast<char>(std::tolower(drive)) + *below;
    if (native.size() + 1 > out_size) return 0;
    std::memcpy(out, native.c_str(), native.size() + 1);
    return 1;
  });
}

FILE* platform_fopen(const char* windows_path, const char* mode) {
  return platform::contain(
      "platform", "platform_fopen", static_cast<FILE*>(nullptr), [&]() -> FILE* {
        std::string native(4096, '\0');
        if (mode == nullptr || !platform_native_path(windows_path, native.data(), native.size())) {
          return nullptr;
        }
        return openNative(native.c_str(), mode);
      });
}

void platform_set_drive_root(const char* root) {
  platform::contain("platform", "platform_set_drive_root", [&] {
    std::lock_guard lock(rootMutex);
    if (root != nullptr) {
      rootOverride = root;
    } else {
      rootOverride.reset();
    }
  });
}

}  // extern "C"
