// The per-user registry of registered type libraries: a text file "bellmor/typelibs" in the
// user's data folder (platform/user_folders.h: $XDG_DATA_HOME, else ~/.local/share), one library
// per line, fields separated by tabs:
//   {identifier}  major.minor  locale (hex)  system kind  help string  path  help folder
// A library is known by its identifier, version, locale and system kind; registering it again
// replaces its line. The file is replaced atomically, and lines it cannot read are kept as they
// are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bellmor.h"
#include "typelib_image.h"

namespace bellmor::com {

struct RegistryEntry {
  std::string key;  // identifier, version, locale and system kind, tab-separated
  std::string helpString;
  std::string path;
  std::string helpFolder;
};

// The registry file's path; null when the user has no data folder.
std::optional<std::string> registryFilePath();

std::string registryKey(const TypeLibAttributes& attributes);

// The readable entries of the registry; empty when it does not exist.
std::vector<RegistryEntry> readRegistry();

// S_OK; E_INVALIDARG for a path that holds a tab or a line end (it could not be stored as one
// field); TYPE_E_REGISTRYACCESS when the registry cannot be written.
BELLMOR_HRESULT registerTypeLib(const TypeLibAttributes& attributes, const std::string& path,
                                const std::string& helpFolder);

// Removes the library's line if present; a registry left unchanged is not rewritten.
void unregisterTypeLib(const TypeLibAttributes& attributes);

}  // namespace bellmor::com
