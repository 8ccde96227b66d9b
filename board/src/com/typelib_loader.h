// Finding the type library of a library file: in the file's own section first, else in the
// ".tlb" file beside it.
#pragma once

#include <optional>
#include <string>

#include "typelib_image.h"

namespace bellmor::com {

struct LoadedTypeLib {
  TypeLibAttributes attributes;
  std::string path;  // where it was loaded from: the library file or the ".tlb" file
};

// The path with the last component's extension replaced by ".tlb", or ".tlb" appended when the
// last component has none.
std::string typeLibFallbackPath(const std::string& libraryPath);

// The folder of a path: everything up to and including its last slash, backslash or colon.
std::string folderOf(const std::string& path);

std::optional<LoadedTypeLib> loadTypeLib(const std::string& libraryPath);

}  // namespace bellmor::com
