// The window layer's objects behind the handles, and the tables that check every handle.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "winui/winui.h"

class QEventLoop;
class QPainter;

namespace winui {

// The built-in window classes; Custom windows run a registered class's procedure.
enum class ControlKind { Custom, Edit, PushButton, CheckBox, RadioButton, GroupBox, Label, Frame };

struct WindowClass {
  WNDCLASS record{};
  std::string name;  // as registered
  bool builtIn = false;
  int liveWindows = 0;
};

struct Window {
  HWND handle = nullptr;
  WindowClass* windowClass = nullptr;
  ControlKind kind = ControlKind::Custom;
  WNDPROC proc = nullptr;
  QPointer<QWidget> frame;     // the top-level Qt window, or the widget itself for a child
  QPointer<QWidget> widget;    // the client area: painting and mouse messages arrive here
  HWND parent = nullptr;       // child: parent; top-level: owner
  std::vector<HWND> children;  // creation order
  HINSTANCE instance = nullptr;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  intptr_t userData = 0;
  std::vector<uint8_t> extraBytes;
  std::string text;
  HFONT font = nullptr;
  HMENU menu = nullptr;
  bool desktop = false;
  bool destroying = false;
  // Painting: the area invalidated by InvalidateRect since the last paint and whether an erase
  // was asked; the painter is open only while WM_PAINT runs.
  QRect invalid;
  bool eraseAsked = false;
  QPainter* painter = nullptr;
  QRect paintRect;
  bool painting = false;
  // Edits: the most characters the user may enter.
  int textLimit = 32767;
  // Modal dialogs.
  bool dialog = false;
  DLGPROC dialogProc = nullptr;
  HFONT dialogFont = nullptr;
  int baseUnitX = 0;
  int baseUnitY = 0;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  QEventLoop* dialogLoop = nullptr;
};

enum class GdiKind { Bitmap, Font, Brush };

struct GdiObject {
  GdiKind kind;
  bool stock = false;
  int selections = 0;  // device contexts it is selected into
  QImage image;        // bitmaps
  QFont font;          // fonts
  LOGFONT logFont{};   // fonts: as created
  QColor color;        // brushes
  bool nullBrush = false;
};

struct Dc {
  HWND window = nullptr;  // paint contexts: the window being painted
  bool memory = false;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ brush = nullptr;
  int mapMode = MM_TEXT;
  QColor textColor = Qt::black;
};

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

struct Icon {
  QImage image;
};

uintptr_t takeHandleValue();

// Handle values come from one counter and are never reused, so a stale handle of any kind finds
// nothing instead of a newer object.
template <typename Object>
class HandleTable {
 public:
  template <typename Handle>
  Object* find(Handle handle) const {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second.get();
  }
  template <typename Handle>
  Handle add(std::unique_ptr<Object> object) {
    uintptr_t value = takeHandleValue();
    objects_[value] = std::move(object);
    return reinterpret_cast<Handle>(value);
  }
  template <typename Handle>
  void remove(Handle handle) {
    objects_.erase(reinterpret_cast<uintptr_t>(handle));
  }
  const std::map<uintptr_t, std::unique_ptr<Object>>& all() const { return objects_; }

 private:
  std::map<uintptr_t, std::unique_ptr<Object>> objects_;
};

struct State {
  std::vector<std::unique_ptr<WindowClass>> classes;
  HandleTable<Window> windows;
  HandleTable<GdiObject> gdiObjects;
  HandleTable<Dc> dcs;
  HandleTable<Menu> menus;
  HandleTable<Icon> icons;
  std::map<std::pair<HINSTANCE, std::string>, HICON> loadedIcons;
  HWND desktop = nullptr;
  HWND capture = nullptr;
  int dispatchDepth = 0;  // > 0 while a Qt event handler of the layer runs
};

State& state();

// Handle checks: null for a bad handle. liveWindow() refuses the desktop window.
Window* liveWindow(HWND handle);
Window* anyWindow(HWND handle);
GdiObject* gdiObject(HGDIOBJ handle, GdiKind kind);
Dc* dc(HDC handle);
Menu* menu(HMENU handle);

// The window whose client widget is widget, if any.
HWND windowOfWidget(const QWidget* widget);

// Lower-case copy for class and resource names.
std::string foldCase(const char* text);

QString fromText(const char* text);
// Copies text into buffer (size bytes with the NUL); answers the characters copied.
int copyText(const std::string& text, char* buffer, int size);

// Sends WM_COMMAND with a notification code to the control's parent.
void notifyParent(Window& control, WORD code);

// Built-in controls (controls.cpp).
bool isBuiltInClassName(const std::string& folded);
ControlKind controlKind(const std::string& folded, DWORD style);
QWidget* createControlWidget(Window& window, QWidget* parent);
LRESULT controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WindowClass* builtInClass(const std::string& folded);

// Painting (paint.cpp): opened and closed around WM_PAINT by the client widget.
void paintWindow(Window& window, QPainter& painter, const QRect& area, bool systemExpose);
QFont fontFor(HFONT font);

// Menus (menu.cpp): rebuilds the menu bars that show a menu after it changed.
void refreshMenuBars();

// Window destruction (window.cpp).
void destroyWindowTree(HWND handle);

}  // namespace winui
