// The layer's process-wide state and the handle checks.
#include <dlfcn.h>

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "boundary.h"
#include "objects.h"

namespace winui {

uintptr_t takeHandleValue() {
  // Multiples of 16 well away from small integers, so a number passed as a handle finds nothing.
  static uintptr_t next = 0x10000;
  // The first value handed out is 0x10010. The counter runs upwards and does not reuse values, so
  // a stale handle does not come to name a newer object.
  next += 16;
  return next;
}

State& state() {
  static State* instance = new State();  // lives to the end of the process, past static teardown
  return *instance;
}

// Also finds the desktop window, which the rectangle queries accept.
Window* anyWindow(HWND handle) {
  return handle ? state().windows.find(handle) : nullptr;
}

// Leaves out the desktop, so messages, painting and destruction treat its handle as no window.
Window* liveWindow(HWND handle) {
  Window* found = anyWindow(handle);
  return found && !found->desktop ? found : nullptr;
}

// The kind is part of the check: a font handle passed where a brush is wanted gives null.
GdiObject* gdiObject(HGDIOBJ handle, GdiKind kind) {
  GdiObject* found = handle ? state().gdiObjects.find(handle) : nullptr;
  return found && found->kind == kind ? found : nullptr;
}

Dc* dc(HDC handle) {
  return handle ? state().dcs.find(handle) : nullptr;
}

Menu* menu(HMENU handle) {
  return handle ? state().menus.find(handle) : nullptr;
}

HWND windowOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  QVariant value = widget->property("winuiWindow");
  if (!value.isValid()) return nullptr;
  HWND handle = reinterpret_cast<HWND>(value.value<quintptr>());
  // A widget can outlive its window while its deletion is deferred, so the stored handle is
  // checked before it is returned.
  return liveWindow(handle) ? handle : nullptr;
}

// Null becomes an empty string. The bytes go through unsigned char because tolower is undefined
// for negative values.
std::string foldCase(const char* text) {
  std::string folded = text ? text : "";
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

QString fromText(const char* text) {
  return text ? QString::fromUtf8(text) : QString();
}

// Answers the bytes copied, without the terminator. With "a" followed by a two-byte letter and
// size 3, two bytes would fit, but the cut would split the letter, so just "a" is copied and the
// result is 1.
int copyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int count = std::min<int>(static_cast<int>(text.size()), size - 1);
  // A cut text ends before a character whose bytes do not all fit.
  while (count > 0 && count < static_cast<int>(text.size()) &&
         (static_cast<unsigned char>(text[static_cast<size_t>(count)]) & 0xC0) == 0x80)
    --count;
  std::memcpy(buffer, text.data(), static_cast<size_t>(count));
  buffer[count] = '\0';
  return count;
}

// Sends WM_COMMAND with the control's number in the low word and the code in the high word.
// Top-level windows and controls whose parent is gone send nothing.
void notifyParent(Window& control, WORD code) {
  if (!(control.style & WS_CHILD) || !liveWindow(control.parent)) return;
  SendMessage(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code),
              reinterpret_cast<LPARAM>(control.handle));
}

}  // namespace winui

using namespace winui;

extern "C" {

HINSTANCE WinuiInstanceFromAddress(const void* address) noexcept try {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fbase) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
} catch (...) {
  return failed("WinuiInstanceFromAddress", static_cast<HINSTANCE>(nullptr));
}

int GetSystemMetrics(int index) noexcept try {
  if (!qApp) return 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  if (index == SM_CXSCREEN) return screen->geometry().width();
  if (index == SM_CYSCREEN) return screen->geometry().height();
  return 0;
} catch (...) {
  return failed("GetSystemMetrics", 0);
}

}  // extern "C"
