#include "lock_keys.h"

#include <QGuiApplication>

// Xlib's headers define names (Bool, None, Status) that clash with Qt's, so they come last and
// stay in this file.
#include <X11/XKBlib.h>

namespace bellmor::dunmore {
namespace {

bool IndicatorOn(Display* display, const char* name) {
  int on = 0;
  const Atom atom = XInternAtom(display, name, True);
  if (atom == 0) return false;
  return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}

}  // namespace

LockKeys ReadLockKeys() {
  LockKeys keys;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->display() == nullptr) return keys;
  Display* display = x11->display();
  keys.caps = IndicatorOn(display, "Caps Lock");
  keys.num = IndicatorOn(display, "Num Lock");
  keys.scroll = IndicatorOn(display, "Scroll Lock");
  return keys;
}

}  // namespace bellmor::dunmore
