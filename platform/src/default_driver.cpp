#include "default_driver.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

constexpr char kDefaultDriverLibrary[] = "libBellmorSim.so";

// The folder this library was loaded from, with a trailing slash; empty when unknown.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&platform_load_default_drivers), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const std::string path(info.dli_fname);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void platform_load_default_drivers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The handle is kept for the life of the process: the drivers live in that library.
    const std::string besideUs = ownFolder() + kDefaultDriverLibrary;
    if (dlopen(besideUs.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
      dlopen(kDefaultDriverLibrary, RTLD_NOW | RTLD_GLOBAL);
    }
  });
}
