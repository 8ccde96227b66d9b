// The four exports of a self-registering in-process COM server. The library defines no COM
// classes: registering it records its type library in the per-user registry. Registering and
// unregistering work with strings and files, so they run in platform::contain: an exception
// (out of memory, a filesystem error) gives kUnexpected instead of unwinding into a C caller.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "bellmor.h"
#include "hresult.h"
#include "platform/c_boundary.h"
#include "typelib_loader.h"
#include "typelib_registry.h"

namespace bellmor::com {
namespace {

// Any object of this library gives the loader's record of the file it was loaded from.
const char kSelfAnchor = 0;

std::string ownLibraryPath() {
  Dl_info info{};
  if (::dladdr(&kSelfAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
  return resolved;
}

}  // namespace
}  // namespace bellmor::com

using namespace bellmor::com;

BELLMOR_HRESULT DllRegisterServer(void) {
  return platform::contain("BELLMOR", "DllRegisterServer", kUnexpected, [] {
    const std::string library = ownLibraryPath();
    const auto typeLib = loadTypeLib(library);
    if (!typeLib) return kCantLoadLibrary;
    return registerTypeLib(typeLib->attributes, typeLib->path, folderOf(library));
  });
}

BELLMOR_HRESULT DllUnregisterServer(void) {
  return platform::contain("BELLMOR", "DllUnregisterServer", kUnexpected, [] {
    if (const auto typeLib = loadTypeLib(ownLibraryPath())) unregisterTypeLib(typeLib->attributes);
    return kOk;
  });
}

BELLMOR_HRESULT DllGetClassObject(const BELLMOR_GUID* /*class_id*/,
                                  const BELLMOR_GUID* /*interface_id*/, void** object) {
  if (object == nullptr) return kPointer;
  *object = nullptr;
  return kClassNotAvailable;
}

BELLMOR_HRESULT DllCanUnloadNow(void) {
  return kOk;
}
