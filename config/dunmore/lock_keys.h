// Whether Caps Lock, Num Lock and Scroll Lock are on, where the window system tells it (X11);
// all off elsewhere.
#pragma once

namespace bellmor::dunmore {

struct LockKeys {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

LockKeys ReadLockKeys();

}  // namespace bellmor::dunmore
