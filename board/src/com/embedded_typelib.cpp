// Places the type library's image in a section of its own, where the loader finds it by reading
// the library file's section headers.
#include "embedded_typelib.h"

namespace bellmor::com {
namespace {

constexpr size_t kEmbeddedSize = imageSize(kBellmorTypeLib);

[[gnu::section(BELLMOR_TYPELIB_SECTION), gnu::used]] const std::array<uint8_t, kEmbeddedSize>
    kEmbeddedTypeLib = makeImage<kEmbeddedSize>(kBellmorTypeLib);

}  // namespace
}  // namespace bellmor::com
