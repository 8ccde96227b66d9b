// Lookups in the registered resource tables, shared by the loaders and the dialog builder.
#pragma once

#include <QImage>

#include "winui/resource.h"

namespace winui {

// The instance's resource of a type: strings by number, everything else by name.
const WINUI_RESOURCE* findResource(HINSTANCE instance, UINT type, UINT id, const char* name);
// The pixels of a bitmap template; a null image when it is malformed.
QImage imageFromTemplate(const WINUI_BITMAPTEMPLATE& bitmap);

}  // namespace winui
