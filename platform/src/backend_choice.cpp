#include "backend_choice.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "linux_pci/linux_pci.h"
#include "platform/backends.h"
#include "platform/c_boundary.h"

namespace {

// Where the back-end modules lie, relative to this library's folder.
constexpr char kModuleFolder[] = "bellmor-backends/";

// The device layer's own back ends, asked before the modules: VFIO first, so that a card bound
// to vfio-pci is served through it, and sysfs for a card bound to another driver or none.
const PlatformBackendProbe* const kBuiltInProbes[] = {&platform::linux_pci::vfioProbe(),
                                                      &platform::linux_pci::sysfsProbe()};

const char* g_backend = "none";

struct WantedCards {
  std::mutex mutex;
  std::vector<PlatformPciIds> ids;
};

WantedCards& wantedCards() {
  static WantedCards* instance = new WantedCards;  // never destroyed: callers may outlive statics
  return *instance;
}

std::vector<PlatformPciIds> idsLookedFor() {
  WantedCards& wanted = wantedCards();
  std::lock_guard lock(wanted.mutex);
  return wanted.ids;
}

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

std::vector<std::string> moduleFiles(const std::string& folder) {
  std::vector<std::string> files;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return files;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name.size() > 3 && name.ends_with(".so")) files.push_back(folder + entry->d_name);
  }
  closedir(listing);
  std::sort(files.begin(), files.end());
  return files;
}

// The probe of one module, or null after saying why there is none. The module stays loaded for
// the life of the process: its drivers and interfaces live there.
const PlatformBackendProbe* loadModule(const std::string& path) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (module == nullptr) {
    std::fprintf(stderr, "bellmor: cannot load the driver back end %s: %s\n", path.c_str(),
                 dlerror());
    return nullptr;
  }
  auto probe =
      reinterpret_cast<PlatformBackendProbeFunction>(dlsym(module, PLATFORM_BACKEND_PROBE_SYMBOL));
  const PlatformBackendProbe* found = probe != nullptr ? probe() : nullptr;
  const bool usable = found != nullptr && found->name != nullptr && found->install != nullptr;
  if (!usable)
    std::fprintf(stderr, "bellmor: %s offers no driver back-end probe (%s)\n", path.c_str(),
                 PLATFORM_BACKEND_PROBE_SYMBOL);
  return usable ? found : nullptr;
}

// The modules' probes, loaded the first time a choice or a front end needs them.
const std::vector<const PlatformBackendProbe*>& moduleProbes() {
  static std::vector<const PlatformBackendProbe*> probes;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const std::string& path : moduleFiles(ownFolder() + kModuleFolder))
      if (const PlatformBackendProbe* probe = loadModule(path)) probes.push_back(probe);
  });
  return probes;
}

// Every probe in the order the choice asks them: the built-in ones, then the modules'.
std::vector<const PlatformBackendProbe*> allProbes() {
  std::vector<const PlatformBackendProbe*> probes(std::begin(kBuiltInProbes),
                                                  std::end(kBuiltInProbes));
  const auto& modules = moduleProbes();
  probes.insert(probes.end(), modules.begin(), modules.end());
  return probes;
}

// The back end of that name; a built-in name loads no module.
const PlatformBackendProbe* probeNamed(std::string_view name) {
  for (const PlatformBackendProbe* probe : kBuiltInProbes)
    if (name == probe->name) return probe;
  for (const PlatformBackendProbe* probe : moduleProbes())
    if (name == probe->name) return probe;
  return nullptr;
}

bool findsCard(const PlatformBackendProbe& probe, const std::vector<PlatformPciIds>& ids) {
  return probe.finds_card != nullptr && !ids.empty() &&
         probe.finds_card(ids.data(), ids.size()) == 1;
}

// The automatic choice: the first back end that finds a card looked for (the built-in ones are
// asked first, so a machine with a card loads no module), else the fallback.
const PlatformBackendProbe* automaticChoice() {
  const std::vector<PlatformPciIds> ids = idsLookedFor();
  for (const PlatformBackendProbe* probe : kBuiltInProbes)
    if (findsCard(*probe, ids)) return probe;
  for (const PlatformBackendProbe* probe : moduleProbes())
    if (findsCard(*probe, ids)) return probe;
  for (const PlatformBackendProbe* probe : allProbes())
    if (probe->fallback) return probe;
  std::fprintf(stderr,
               "bellmor: no driver back end answers: none finds a card that this program looks "
               "for, and no fallback back end is installed in %s%s\n",
               ownFolder().c_str(), kModuleFolder);
  return nullptr;
}

std::string knownNames() {
  std::string names;
  for (const PlatformBackendProbe* probe : allProbes())
    names += (names.empty() ? "" : ", ") + std::string(probe->name);
  return names + (names.empty() ? "auto" : " or auto");
}

const PlatformBackendProbe* namedChoice(const char* name) {
  if (const PlatformBackendProbe* probe = probeNamed(name)) return probe;
  std::fprintf(stderr, "bellmor: %s=%s names no driver back end (use %s); no driver answers\n",
               PLATFORM_BACKEND_ENV, name, knownNames().c_str());
  return nullptr;
}

const char* choose() {
  const char* forced = std::getenv(PLATFORM_BACKEND_ENV);
  const bool automatic = forced == nullptr || *forced == '\0' || std::strcmp(forced, "auto") == 0;
  const PlatformBackendProbe* probe = automatic ? automaticChoice() : namedChoice(forced);
  return probe != nullptr && probe->install() == 1 ? probe->name : "none";
}

}  // namespace

void platform_choose_backend() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Out of memory: no back end, and no exception into the C callers.
    g_backend = platform::contain("platform", "choosing the driver back end", "none", choose);
  });
}

extern "C" {

void platform_look_for_pci_card(uint32_t vendor_id, uint32_t device_id) {
  platform::contain("platform", "platform_look_for_pci_card", [&] {
    WantedCards& wanted = wantedCards();
    std::lock_guard lock(wanted.mutex);
    const bool known = std::any_of(wanted.ids.begin(), wanted.ids.end(), [&](const auto& ids) {
      return ids.vendor_id == vendor_id && ids.device_id == device_id;
    });
    if (!known) wanted.ids.push_back({vendor_id, device_id});
  });
}

const char* platform_pci_backend(void) {
  platform_choose_backend();
  return g_backend;
}

const void* platform_backend_interface(const char* backend, const char* interface) {
  return platform::contain("platform", "platform_backend_interface",
                           static_cast<const void*>(nullptr), [&]() -> const void* {
                             if (backend == nullptr || interface == nullptr) return nullptr;
                             const PlatformBackendProbe* probe = probeNamed(backend);
                             return probe != nullptr && probe->find_interface != nullptr
                                        ? probe->find_interface(interface)
                                        : nullptr;
                           });
}

}  // extern "C"
