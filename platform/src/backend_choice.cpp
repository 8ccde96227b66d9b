#include "backend_choice.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "linux_pci/linux_pci.h"
#include "platform/device.h"
#include "platform/kpci.h"

namespace {

// The Bellmor card's PCI ids, which the board library counts: a machine with such a card in its
// sysfs tree is served by a Linux back end unless the environment says otherwise (VFIO for a card
// bound to vfio-pci, sysfs for one bound to another driver or none).
constexpr uint32_t kBoardVendorId = 0x11B0;
constexpr uint32_t kBoardDeviceId = 0x0200;

constexpr char kSimulatorLibrary[] = "libBellmorSim.so";
constexpr char kSimulatorEntry[] = "bellmor_sim_register_drivers";

const char* g_backend = "none";

// The folder this library was loaded from, with a trailing slash; empty when unknown.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&platform_choose_backend), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const std::string path(info.dli_fname);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Loads the simulator from beside this library (else the loader's search path) and lets it
// register its drivers. The handle is kept for the life of the process: the drivers live there.
bool installSimulator() {
  const std::string besideUs = ownFolder() + kSimulatorLibrary;
  void* library = dlopen(besideUs.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) library = dlopen(kSimulatorLibrary, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    std::fprintf(stderr, "bellmor: cannot load the simulated driver: %s\n", dlerror());
    return false;
  }
  auto registerDrivers = reinterpret_cast<int (*)()>(dlsym(library, kSimulatorEntry));
  if (registerDrivers == nullptr) {
    std::fprintf(stderr, "bellmor: %s has no %s\n", kSimulatorLibrary, kSimulatorEntry);
    return false;
  }
  if (registerDrivers() != 1) {
    std::fprintf(stderr,
                 "bellmor: the simulated drivers were not all registered: another driver of this "
                 "program answers to one of their names\n");
  }
  return true;
}

// The back end's name, or "none" when its driver was not registered.
const char* installLinuxPci(bool (*registerDriver)(), const char* name) {
  if (registerDriver()) return name;
  std::fprintf(stderr,
               "bellmor: the %s PCI back end was not registered: another driver of this "
               "program answers to %s\n",
               name, KPCI_DEVICE_NAME);
  return "none";
}

const char* installSysfs() {
  return installLinuxPci(platform::linux_pci::registerSysfsDriver, "linux");
}

const char* installVfio() {
  return installLinuxPci(platform::linux_pci::registerVfioDriver, "vfio");
}

const char* choose() {
  const char* forced = std::getenv(PLATFORM_BACKEND_ENV);
  const std::string_view wanted = forced != nullptr ? forced : "";
  if (wanted.empty() || wanted == "auto") {
    using platform::linux_pci::Binding;
    switch (platform::linux_pci::boardBinding(kBoardVendorId, kBoardDeviceId)) {
      case Binding::Vfio:
        return installVfio();
      case Binding::Other:
        return installSysfs();
      case Binding::NoCard:
        return installSimulator() ? "sim" : "none";
    }
  }
  if (wanted == "linux") return installSysfs();
  if (wanted == "vfio") return installVfio();
  if (wanted == "sim") return installSimulator() ? "sim" : "none";
  std::fprintf(stderr,
               "bellmor: %s=%s names no driver back end (use linux, vfio, sim or auto); no "
               "driver answers\n",
               PLATFORM_BACKEND_ENV, forced);
  return "none";
}

}  // namespace

void platform_choose_backend() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      g_backend = choose();
    } catch (...) {  // out of memory: no back end, and no exception into the C callers
      g_backend = "none";
    }
  });
}

extern "C" const char* platform_pci_backend(void) {
  platform_choose_backend();
  return g_backend;
}
