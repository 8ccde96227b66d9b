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
// sysfs tree is served by the Linux back end unless the environment says otherwise.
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

bool installLinuxPci() {
  if (platform::linux_pci::registerDriver()) return true;
  std::fprintf(stderr,
               "bellmor: the Linux PCI back end was not registered: another driver of this "
               "program answers to %s\n",
               KPCI_DEVICE_NAME);
  return false;
}

const char* choose() {
  const char* forced = std::getenv(PLATFORM_BACKEND_ENV);
  const std::string_view wanted = forced != nullptr ? forced : "";
  if (wanted.empty() || wanted == "auto") {
    const bool board = platform::linux_pci::anyCardWithIds(kBoardVendorId, kBoardDeviceId);
    if (board) return installLinuxPci() ? "linux" : "none";
    return installSimulator() ? "sim" : "none";
  }
  if (wanted == "linux") return installLinuxPci() ? "linux" : "none";
  if (wanted == "sim") return installSimulator() ? "sim" : "none";
  std::fprintf(stderr,
               "bellmor: %s=%s names no driver back end (use linux, sim or auto); no driver "
               "answers\n",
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
