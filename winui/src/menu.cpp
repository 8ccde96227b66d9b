// Menus: menu bars that Qt shows, popups, insertion by position or command, reading items back.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "boundary.h"
#include "objects.h"

namespace winui {
namespace {

// Keeps menus as plain item lists behind handles and copies them into Qt menu bars for display.
// The exported functions change or read the lists, and after a change refreshMenuBars rebuilds the
// bars from them, so the lists are the truth and the Qt actions are disposable. findItem is the
// shared lookup by position or command. A chosen action comes back to the window as WM_COMMAND.
// Popups are linked by handle, so each use checks that the menu still exists.
HMENU addMenu(bool popup) {
  auto made = std::make_unique<Menu>();
  made->popup = popup;
  return state().menus.add<HMENU>(std::move(made));
}

// The index of an item by position or by command number (searching popups for a command);
// sets owner to the menu that holds it.
int findItem(HMENU handle, UINT item, UINT flags, Menu** owner) {
  Menu* m = menu(handle);
  if (!m) return -1;
  if (flags & MF_BYPOSITION) {
    *owner = m;
    // A position counts in this menu alone, separators and popups included.
    return item < m->items.size() ? static_cast<int>(item) : -1;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& entry = m->items[i];
    if (!(entry.flags & MF_POPUP) && !(entry.flags & MF_SEPARATOR) && entry.id == item) {
      *owner = m;
      return static_cast<int>(i);
    }
    if (entry.flags & MF_POPUP) {
      // Searches depth first in item order, so the first of several equal ids wins. With File
      // (101, 102) followed by 200, looking for 102 yields index 1 and the File popup as owner.
      int found = findItem(entry.popup, item, flags, owner);
      if (found >= 0) return found;
    }
  }
  return -1;
}

bool makeItem(UINT flags, UINT_PTR item, const char* text, MenuItem* made) {
  made->flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
  made->text = text && !(flags & MF_SEPARATOR) ? text : "";
  if (flags & MF_POPUP) {
    // For a popup the item argument is a menu handle, not a command number, and it must name an
    // existing menu. Separators keep id 0 and an empty text.
    made->popup = reinterpret_cast<HMENU>(item);
    if (!menu(made->popup)) return false;
  } else if (!(flags & MF_SEPARATOR)) {
    made->id = static_cast<UINT>(item);
  }
  return true;
}

void destroyMenuTree(HMENU handle, int depth) {
  Menu* m = menu(handle);
  if (!m || depth > 64) return;
  // The items are taken out and the handle is removed before descending. A menu that is reached
  // again through its own popups is then no longer found, which ends the recursion.
  std::vector<MenuItem> items = std::move(m->items);
  state().menus.remove(handle);
  for (const MenuItem& item : items)
    if (item.flags & MF_POPUP) destroyMenuTree(item.popup, depth + 1);
}

void fillQtMenu(QWidget* target, HMENU handle, HWND window, int depth) {
  Menu* m = menu(handle);
  // The depth cap ends the recursion when menus are nested in a circle.
  if (!m || depth > 64) return;
  for (const MenuItem& item : m->items) {
    QString text = QString::fromUtf8(item.text.c_str());
    if (item.flags & MF_SEPARATOR) {
      auto* separator = new QAction(target);
      // Marks what this function creates, so that refreshMenuBars can tell it from children Qt
      // adds to the bar itself.
      separator->setProperty("winuiItem", true);
      separator->setSeparator(true);
      target->addAction(separator);
      continue;
    }
    bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    if (item.flags & MF_POPUP) {
      auto* popup = new QMenu(text, target);
      popup->setProperty("winuiItem", true);
      popup->setEnabled(enabled);
      fillQtMenu(popup, item.popup, window, depth + 1);
      target->addAction(popup->menuAction());
      continue;
    }
    auto* action = new QAction(text, target);
    action->setProperty("winuiItem", true);
    action->setEnabled(enabled);
    action->setCheckable(item.flags & MF_CHECKED);
    action->setChecked(item.flags & MF_CHECKED);
    action->setData(item.id);
    UINT id = item.id;
    // Delivered from the event loop, so that the command may change the menu it came from.
    QObject::connect(action, &QAction::triggered, [window, id] {
      QTimer::singleShot(0, [window, id] {
        // The window may be destroyed between the click and this call. The zero high word sets a
        // menu command apart from most control notifications, and MAKEWPARAM keeps only the low 16
        // bits of the id.
        if (IsWindow(window)) SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      });
    });
    target->addAction(action);
  }
}

}  // namespace

void refreshMenuBars() {
  for (auto& [value, w] : state().windows.all()) {
    auto* frame = qobject_cast<QMainWindow*>(w->frame.data());
    if (!frame || w->dialog || w->desktop) continue;
    // menuBar() creates a bar when there is none, so windows that never had a menu are skipped
    // first. One whose menu was taken away still goes on, to have its bar emptied and hidden.
    if (!w->menu && !frame->menuWidget()) continue;
    QMenuBar* bar = frame->menuBar();
    bar->clear();
    // The old actions and popups go once control is back in the event loop.
    for (QObject* child : bar->children())
      if (child->property("winuiItem").toBool()) child->deleteLater();
    // Must follow the clean-up loop: new items carry the same mark and would be deleted with the
    // old ones.
    if (menu(w->menu)) fillQtMenu(bar, w->menu, w->handle, 0);
    bar->setVisible(menu(w->menu) != nullptr);
  }
}

}  // namespace winui

using namespace winui;

extern "C" {

HMENU CreateMenu(void) noexcept try { return addMenu(false); } catch (...) {
  return failed("CreateMenu", static_cast<HMENU>(nullptr));
}
HMENU CreatePopupMenu(void) noexcept try { return addMenu(true); } catch (...) {
  return failed("CreatePopupMenu", static_cast<HMENU>(nullptr));
}

BOOL DestroyMenu(HMENU handle) noexcept try {
  if (!menu(handle)) return 0;
  destroyMenuTree(handle, 0);
  refreshMenuBars();
  return 1;
} catch (...) {
  return failed("DestroyMenu", 0);
}

BOOL SetMenu(HWND handle, HMENU menuHandle) noexcept try {
  Window* w = liveWindow(handle);
  if (!w || (w->style & WS_CHILD) || w->dialog || (menuHandle && !menu(menuHandle))) return 0;
  w->menu = menuHandle;
  refreshMenuBars();
  return 1;
} catch (...) {
  return failed("SetMenu", 0);
}

HMENU GetMenu(HWND handle) noexcept try {
  Window* w = liveWindow(handle);
  return w && menu(w->menu) ? w->menu : nullptr;
} catch (...) {
  return failed("GetMenu", static_cast<HMENU>(nullptr));
}

BOOL DrawMenuBar(HWND handle) noexcept try {
  if (!liveWindow(handle)) return 0;
  refreshMenuBars();
  return 1;
} catch (...) {
  return failed("DrawMenuBar", 0);
}

BOOL InsertMenu(HMENU handle, UINT position, UINT flags, UINT_PTR item, const char* text) noexcept
    try {
  Menu* target = menu(handle);
  if (!target) return 0;
  MenuItem made;
  if (!makeItem(flags, item, text, &made) || made.popup == handle) return 0;
  size_t index = target->items.size();
  if (flags & MF_BYPOSITION) {
    if (position < index) index = position;
  } else {
    Menu* owner = nullptr;
    int found = findItem(handle, position, MF_BYCOMMAND, &owner);
    if (found < 0) return 0;
    target = owner;
    index = static_cast<size_t>(found);
  }
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), made);
  refreshMenuBars();
  return 1;
} catch (...) {
  return failed("InsertMenu", 0);
}

BOOL AppendMenu(HMENU handle, UINT flags, UINT_PTR item, const char* text) noexcept try {
  Menu* target = menu(handle);
  if (!target) return 0;
  return InsertMenu(handle, static_cast<UINT>(target->items.size()), flags | MF_BYPOSITION, item,
                    text);
} catch (...) {
  return failed("AppendMenu", 0);
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags) noexcept try {
  Menu* owner = nullptr;
  int index = findItem(handle, position, flags, &owner);
  if (index < 0) return 0;
  MenuItem removed = owner->items[static_cast<size_t>(index)];
  owner->items.erase(owner->items.begin() + index);
  if (removed.flags & MF_POPUP) destroyMenuTree(removed.popup, 0);
  refreshMenuBars();
  return 1;
} catch (...) {
  return failed("DeleteMenu", 0);
}

int GetMenuItemCount(HMENU handle) noexcept try {
  Menu* m = menu(handle);
  return m ? static_cast<int>(m->items.size()) : -1;
} catch (...) {
  return failed("GetMenuItemCount", -1);
}

UINT GetMenuItemID(HMENU handle, int position) noexcept try {
  Menu* m = menu(handle);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return UINT(-1);
  const MenuItem& item = m->items[static_cast<size_t>(position)];
  return item.flags & MF_POPUP ? UINT(-1) : item.id;
} catch (...) {
  return failed("GetMenuItemID", UINT(-1));
}

HMENU GetSubMenu(HMENU handle, int position) noexcept try {
  Menu* m = menu(handle);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem& item = m->items[static_cast<size_t>(position)];
  return item.flags & MF_POPUP && menu(item.popup) ? item.popup : nullptr;
} catch (...) {
  return failed("GetSubMenu", static_cast<HMENU>(nullptr));
}

int GetMenuString(HMENU handle, UINT item, char* buffer, int size, UINT flags) noexcept try {
  Menu* owner = nullptr;
  int index = findItem(handle, item, flags, &owner);
  if (index < 0) return 0;
  const std::string& text = owner->items[static_cast<size_t>(index)].text;
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  return copyText(text, buffer, size);
} catch (...) {
  return failed("GetMenuString", 0);
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) noexcept try {
  Menu* owner = nullptr;
  int index = findItem(handle, item, flags, &owner);
  return index < 0 ? UINT(-1) : owner->items[static_cast<size_t>(index)].flags;
} catch (...) {
  return failed("GetMenuState", UINT(-1));
}

}  // extern "C"
