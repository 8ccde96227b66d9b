// The result values of the COM server exports, with their Windows numbering.
#pragma once

#include <cstdint>

#include "bellmor.h"

namespace bellmor::com {

inline constexpr BELLMOR_HRESULT kOk = 0;
inline constexpr BELLMOR_HRESULT kPointer = static_cast<BELLMOR_HRESULT>(0x80004003u);
inline constexpr BELLMOR_HRESULT kInvalidArgument = static_cast<BELLMOR_HRESULT>(0x80070057u);
inline constexpr BELLMOR_HRESULT kClassNotAvailable = static_cast<BELLMOR_HRESULT>(0x80040111u);
inline constexpr BELLMOR_HRESULT kRegistryAccess = static_cast<BELLMOR_HRESULT>(0x8002801Cu);
inline constexpr BELLMOR_HRESULT kCantLoadLibrary = static_cast<BELLMOR_HRESULT>(0x80029C4Au);
inline constexpr BELLMOR_HRESULT kUnexpected = static_cast<BELLMOR_HRESULT>(0x8000FFFFu);

}  // namespace bellmor::com
