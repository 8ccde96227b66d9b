// Device registry and the open / I/O control / close calls on it.
#include "platform/device.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "backend_choice.h"
#include "platform/c_boundary.h"

// The object behind a PLATFORM_HANDLE. It holds its own copy of the driver table, so requests and
// the close still reach the same functions after the name has been unregistered.
struct PlatformDevice {
  PlatformDriver driver;
  void* connection;
};

namespace {

// The mutex guards the map, whose keys are names already folded to lower case.
struct Registry {
  std::mutex mutex;
  std::map<std::string, PlatformDriver> drivers;
};

// Never destroyed: drivers may unregister from static destructors of other libraries.
Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// Device names match without regard to case. The cast to unsigned char is needed because tolower
// is undefined for negative values, which a plain char above 127 may have.
std::string foldCase(const char* name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Copies the table out under the lock, so driver code is called without the registry mutex held.
bool findDriver(const std::string& key, PlatformDriver* driver) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.drivers.find(key);
  if (it == r.drivers.end()) return false;
  *driver = it->second;
  return true;
}

}  // namespace

extern "C" {

PLATFORM_HANDLE platform_open_device(const char* name, uint32_t access, uint32_t share,
                                     uint32_t disposition, uint32_t flags) {
  return platform::contain(
      "platform", "platform_open_device", PLATFORM_INVALID_HANDLE, [&]() -> PLATFORM_HANDLE {
        if (name == nullptr) return PLATFORM_INVALID_HANDLE;
        const std::string key = foldCase(name);
        PlatformDriver driver;
        if (!findDriver(key, &driver)) {
          // Must run with the registry unlocked: drivers register through
          // platform_register_driver, which takes the same non-recursive mutex.
          platform_choose_backend();
          if (!findDriver(key, &driver)) return PLATFORM_INVALID_HANDLE;
        }
        void* connection = nullptr;
        if (driver.open == nullptr ||
            !driver.open(driver.context, access, share, disposition, flags, &connection)) {
          return PLATFORM_INVALID_HANDLE;
        }
        return new PlatformDevice{driver, connection};
      });
}

int platform_device_io_control(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t in_size,
                               void* out, uint32_t out_size, uint32_t* returned) {
  if (returned != nullptr) *returned = 0;
  if (device == PLATFORM_INVALID_HANDLE || device->driver.io_control == nullptr) return 0;
  // The driver gets a valid place for its count even when the caller passed null for it.
  uint32_t written = 0;
  const int done = device->driver.io_control(device->driver.context, device->connection, code, in,
                                             in_size, out, out_size, &written);
  if (returned != nullptr) *returned = written;
  return done ? 1 : 0;
}

void platform_close_device(PLATFORM_HANDLE device) {
  if (device == PLATFORM_INVALID_HANDLE) return;
  // The driver ends its connection first, while the handle that stores the pointer still exists.
  if (device->driver.close != nullptr)
    device->driver.close(device->driver.context, device->connection);
  delete device;
}

int platform_register_driver(const char* name, const PlatformDriver* driver) {
  return platform::contain("platform", "platform_register_driver", 0, [&]() -> int {
    if (name == nullptr || driver == nullptr) return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The first registration of a name wins: after "Card", registering "CARD" returns 0 and leaves
    // the first driver in place.
    return r.drivers.emplace(foldCase(name), *driver).second ? 1 : 0;
  });
}

void platform_unregister_driver(const char* name) {
  platform::contain("platform", "platform_unregister_driver", [&] {
    if (name == nullptr) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.drivers.erase(foldCase(name));
  });
}

}  // extern "C"
