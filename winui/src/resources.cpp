// Resource tables registered by libraries and programs, and the calls that load from them.
#include <map>
#include <vector>

#include "boundary.h"
#include "objects.h"
#include "resources.h"

namespace winui {
namespace {

// Borrows the entries without copying them, so the registered array must stay in place until the
// instance is unregistered.
struct Table {
  const WINUI_RESOURCE* entries;
  UINT count;
};

// Created on first use, so registering from a static initializer works, and not deleted, so
// unregistering during process exit still finds the map.
std::map<HINSTANCE, std::vector<Table>>& tables() {
  static auto* registered = new std::map<HINSTANCE, std::vector<Table>>();
  return *registered;
}

// Checks what the lookups and loaders later take for granted: findResource compares names of
// everything but strings, and LoadMenu walks count items.
bool validEntry(const WINUI_RESOURCE& entry) {
  if (!entry.data) return false;
  switch (entry.type) {
    case WINUI_RT_STRING:
      return true;
    case WINUI_RT_MENU:
      return entry.count > 0 && entry.name;
    case WINUI_RT_BITMAP:
    case WINUI_RT_ICON:
    case WINUI_RT_DIALOG:
      return entry.name != nullptr;
    default:
      return false;
  }
}

// Reads a pixel as one hexadecimal digit in either case, so 'c' and 'C' give 12. Anything else,
// the end of the string included, gives -1.
int paletteIndex(char pixel) {
  if (pixel >= '0' && pixel <= '9') return pixel - '0';
  if (pixel >= 'a' && pixel <= 'f') return pixel - 'a' + 10;
  if (pixel >= 'A' && pixel <= 'F') return pixel - 'A' + 10;
  return -1;
}

QColor colorOf(COLORREF color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Builds the items of one menu level from position index; answers false for a malformed table.
bool buildMenuLevel(HMENU target, const WINUI_MENUITEM* items, UINT count, UINT& index) {
  // The index is shared with the recursive calls. With the items File (popup), Open, Exit (MF_END)
  // and Help (MF_END), the outer level takes item 0, the inner one items 1 and 2, and the outer
  // one goes on at 3.
  while (index < count) {
    const WINUI_MENUITEM& item = items[index++];
    // MF_END marks the end of a level in the table and is not a flag for the menu itself.
    UINT flags = item.flags & ~MF_END;
    if (item.flags & MF_POPUP) {
      HMENU popup = CreatePopupMenu();
      if (!buildMenuLevel(popup, items, count, index)) {
        // The popup is not attached to the target yet, so destroying the target would not reach
        // it.
        DestroyMenu(popup);
        return false;
      }
      AppendMenu(target, flags, reinterpret_cast<UINT_PTR>(popup), item.text);
    } else {
      AppendMenu(target, flags, item.id, item.text);
    }
    // Tested after a popup's own items were read: on a popup, MF_END closes the level that holds
    // it, not the one inside.
    if (item.flags & MF_END) return true;
  }
  return false;  // a level without MF_END
}

}  // namespace

// Searches the instance's tables in the order they were registered; the first match wins. The
// pointer leads into the registered table.
const WINUI_RESOURCE* findResource(HINSTANCE instance, UINT type, UINT id, const char* name) {
  auto it = tables().find(instance);
  if (it == tables().end()) return nullptr;
  std::string folded = foldCase(name);
  for (const Table& table : it->second) {
    for (UINT i = 0; i < table.count; ++i) {
      const WINUI_RESOURCE& entry = table.entries[i];
      if (entry.type != type) continue;
      // Strings match by number and ignore the name; the other types match by name without regard
      // to case and ignore the number.
      if (type == WINUI_RT_STRING ? entry.id == id : foldCase(entry.name) == folded) return &entry;
    }
  }
  return nullptr;
}

QImage imageFromTemplate(const WINUI_BITMAPTEMPLATE& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > 4096 || bitmap.height > 4096 ||
      !bitmap.rows)
    return QImage();
  // A palette of the template's own needs 16 entries, because a pixel can name any index up to 15.
  const COLORREF* palette = bitmap.palette ? bitmap.palette : WINUI_STANDARD_PALETTE;
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    const char* row = bitmap.rows[y];
    if (!row) return QImage();
    for (int x = 0; x < bitmap.width; ++x) {
      int index = paletteIndex(row[x]);
      if (index < 0) return QImage();  // also a row that ends early
      image.setPixelColor(x, y, colorOf(palette[index]));
    }
  }
  return image;
}

}  // namespace winui

using namespace winui;

extern "C" {

// Indexed by the hexadecimal digit of a pixel: '0' is black, '9' is full red and 'f' is white.
const COLORREF WINUI_STANDARD_PALETTE[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

BOOL WinuiRegisterResources(HINSTANCE instance, const WINUI_RESOURCE* table, UINT count) noexcept
    try {
  if (!instance || !table || count == 0) return 0;
  for (UINT i = 0; i < count; ++i)
    if (!validEntry(table[i])) return 0;
  tables()[instance].push_back({table, count});
  return 1;
} catch (...) {
  return failed("WinuiRegisterResources", 0);
}

BOOL WinuiUnregisterResources(HINSTANCE instance) noexcept try {
  return tables().erase(instance) ? 1 : 0;
} catch (...) {
  return failed("WinuiUnregisterResources", 0);
}

int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) noexcept try {
  const WINUI_RESOURCE* entry = findResource(instance, WINUI_RT_STRING, id, nullptr);
  if (!entry || !buffer || size <= 0) return 0;
  return copyText(static_cast<const char*>(entry->data), buffer, size);
} catch (...) {
  return failed("LoadString", 0);
}

HMENU LoadMenu(HINSTANCE instance, const char* name) noexcept try {
  const WINUI_RESOURCE* entry = findResource(instance, WINUI_RT_MENU, 0, name);
  if (!entry) return nullptr;
  HMENU bar = CreateMenu();
  UINT index = 0;
  if (!buildMenuLevel(bar, static_cast<const WINUI_MENUITEM*>(entry->data), entry->count, index)) {
    DestroyMenu(bar);
    return nullptr;
  }
  return bar;
} catch (...) {
  return failed("LoadMenu", static_cast<HMENU>(nullptr));
}

HBITMAP LoadBitmap(HINSTANCE instance, const char* name) noexcept try {
  const WINUI_RESOURCE* entry = findResource(instance, WINUI_RT_BITMAP, 0, name);
  if (!entry) return nullptr;
  QImage image = imageFromTemplate(*static_cast<const WINUI_BITMAPTEMPLATE*>(entry->data));
  if (image.isNull()) return nullptr;
  auto object = std::make_unique<GdiObject>();
  object->kind = GdiKind::Bitmap;
  object->image = image;
  return state().gdiObjects.add<HBITMAP>(std::move(object));
} catch (...) {
  return failed("LoadBitmap", static_cast<HBITMAP>(nullptr));
}

HICON LoadIcon(HINSTANCE instance, const char* name) noexcept try {
  auto key = std::make_pair(instance, foldCase(name));
  auto known = state().loadedIcons.find(key);
  if (known != state().loadedIcons.end()) return known->second;
  const WINUI_RESOURCE* entry = findResource(instance, WINUI_RT_ICON, 0, name);
  if (!entry) return nullptr;
  QImage image = imageFromTemplate(*static_cast<const WINUI_BITMAPTEMPLATE*>(entry->data));
  if (image.isNull()) return nullptr;
  auto icon = std::make_unique<Icon>();
  icon->image = image;
  HICON handle = state().icons.add<HICON>(std::move(icon));
  state().loadedIcons[key] = handle;
  return handle;
} catch (...) {
  return failed("LoadIcon", static_cast<HICON>(nullptr));
}

}  // extern "C"
