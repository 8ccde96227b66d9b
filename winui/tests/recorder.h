// A window class whose procedure records the messages it gets, for the layer's tests.
#pragma once

#include <QCoreApplication>
#include <functional>
#include <vector>

#include "winui/winui.h"

namespace winui_test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every message of windows of the class "Recorder" and lets a test react to one.
class Recorder {
 public:
  Recorder() {
    current() = this;
    WNDCLASS windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Recorder::proc;
    windowClass.cbWndExtra = 4;
    windowClass.hInstance = instance();
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "Recorder";
    RegisterClass(&windowClass);
  }
  ~Recorder() {
    current() = nullptr;
    UnregisterClass("Recorder", instance());
  }

  static HINSTANCE instance() { return WinuiInstanceFromAddress(reinterpret_cast<void*>(&proc)); }

  HWND create(DWORD style, HWND parent = nullptr, int id = 0) {
    return CreateWindowEx(0, "Recorder", "recorder", style, 10, 10, 120, 80, parent,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance(), nullptr);
  }

  // The recorded message numbers, leaving out those a test does not look at.
  std::vector<UINT> messages(std::initializer_list<UINT> ignored = {
                                 WM_MOVE, WM_SIZE, WM_SETFOCUS, WM_KILLFOCUS, WM_MOUSEMOVE}) const {
    std::vector<UINT> numbers;
    for (const Received& r : received)
      if (std::find(ignored.begin(), ignored.end(), r.message) == ignored.end())
        numbers.push_back(r.message);
    return numbers;
  }

  std::vector<Received> received;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)> react;

 private:
  static Recorder*& current() {
    static Recorder* recorder = nullptr;
    return recorder;
  }
  static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder* self = current();
    if (self) {
      self->received.push_back({window, message, wParam, lParam});
      if (self->react) {
        bool handled = false;
        LRESULT answer = self->react(window, message, wParam, lParam, handled);
        if (handled) return answer;
      }
    }
    return DefWindowProc(window, message, wParam, lParam);
  }
};

inline void processEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace winui_test
