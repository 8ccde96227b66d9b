// The library's own type library, and the ELF section of the library file that carries it.
#pragma once

#include "typelib_image.h"

namespace bellmor::com {

// A macro because the section attribute needs a string literal.
#define BELLMOR_TYPELIB_SECTION ".bellmor_typelib"
inline constexpr const char* kTypeLibSection = BELLMOR_TYPELIB_SECTION;

// BELLMORLib: the library description only, with an identifier fixed for this library.
inline constexpr TypeLibDescription kBellmorTypeLib{
    {0x6F1C2A4Eu, 0x93B7u, 0x4D5Au, {0x8E, 0x21, 0xB3, 0xC7, 0xD0, 0x5A, 0x9F, 0x16}},
    1,
    0,
    0x409,
    kSystemKindWin32,
    "BELLMORLib",
    "BELLMOR 1.0 Type Library"};

}  // namespace bellmor::com
