// Modal dialog boxes from dialog templates, dialog units and dialog item access.
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>
#include <cstdio>

#include "boundary.h"
#include "objects.h"
#include "resources.h"
#include "widgets.h"

namespace winui {
namespace {

// The dialog's window procedure: the dialog procedure first, then the default dialog handling.
LRESULT dialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = liveWindow(handle);
  if (!w) return 0;
  if (w->dialogProc) {
    // A nonzero answer ends the handling and is also the result of the message; zero asks for the
    // default below.
    INT_PTR answer = w->dialogProc(handle, message, wParam, lParam);
    if (answer) return answer;
  }
  // The dialog procedure may have destroyed the window, so the pointer from before the call cannot
  // be trusted.
  if (!(w = liveWindow(handle))) return 0;
  switch (message) {
    case WM_CLOSE:
      // Closing the window is passed on as a press of Cancel. Nothing is closed here: the dialog
      // stays open until the dialog procedure calls EndDialog. Without a Cancel control the lParam
      // is null.
      SendMessage(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(handle, IDCANCEL)));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->dialogFont);
    case WM_PAINT:
    case WM_ERASEBKGND:
      return 0;  // the client widget draws the dialog face
    default:
      return DefWindowProc(handle, message, wParam, lParam);
  }
}

WindowClass& dialogClass() {
  static auto* made = [] {
    auto* windowClass = new WindowClass();
    windowClass->name = "#32770";
    windowClass->builtIn = true;
    windowClass->record.lpfnWndProc = dialogWindowProc;
    return windowClass;
  }();
  return *made;
}

// Null when the template asks for no font. Otherwise the font belongs to the dialog and is deleted
// by buildDialog on failure or by DialogBoxParam at the end.
HFONT makeDialogFont(const WINUI_DLGTEMPLATE& dialog) {
  if (!(dialog.style & DS_SETFONT) || !dialog.fontFace) return nullptr;
  LOGFONT logFont{};
  // Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11. The
  // minus sign asks for a character height, not a cell height.
  logFont.lfHeight = -((dialog.pointSize * 96 + 36) / 72);  // points at 96 pixels per inch
  logFont.lfWeight = dialog.weight ? dialog.weight : FW_BOLD;
  std::snprintf(logFont.lfFaceName, LF_FACESIZE, "%s", dialog.fontFace);
  return CreateFontIndirect(&logFont);
}

void setBaseUnits(Window& w) {
  QFontMetrics metrics(fontFor(w.dialogFont));
  int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average letter width, rounded. The string has 52 letters, so dividing by 26 gives twice
  // the average: 338 pixels give 13, and (13 + 1) / 2 = 7 for a true average of 6.5.
  w.baseUnitX = (letters / 26 + 1) / 2;
  w.baseUnitY = metrics.height();
}

// Half the divisor is added to round to the nearest pixel: 7 units with a base of 6 and a divisor
// of 4 give (42 + 2) / 4 = 11 for an exact 10.5.
int toPixels(int units, int base, int divisor) {
  return (units * base + divisor / 2) / divisor;
}

QRect pixelsOf(const Window& w, short x, short y, short cx, short cy) {
  return QRect(toPixels(x, w.baseUnitX, 4), toPixels(y, w.baseUnitY, 8),
               toPixels(cx, w.baseUnitX, 4), toPixels(cy, w.baseUnitY, 8));
}

// Makes the dialog window and its controls; 0 when a control's class is unknown.
HWND buildDialog(HINSTANCE instance, const WINUI_DLGTEMPLATE& dialog, HWND owner,
                 DLGPROC dialogProc) {
  auto made = std::make_unique<Window>();
  Window& w = *made;
  HWND handle = state().windows.add<HWND>(std::move(made));
  w.handle = handle;
  w.windowClass = &dialogClass();
  ++w.windowClass->liveWindows;
  w.proc = dialogWindowProc;
  w.parent = owner;
  w.instance = instance;
  w.style = dialog.style & ~WS_VISIBLE;
  w.exStyle = dialog.exStyle;
  w.text = dialog.caption ? dialog.caption : "";
  w.dialog = true;
  w.dialogProc = dialogProc;
  w.dialogFont = makeDialogFont(dialog);
  setBaseUnits(w);

  Window* ownerWindow = liveWindow(owner);
  auto* frame = new FrameWidget(handle, ownerWindow ? ownerWindow->frame.data() : nullptr, true);
  frame->setProperty("winuiWindow", QVariant::fromValue(reinterpret_cast<quintptr>(handle)));
  auto* client = new ClientWidget(handle, frame);
  client->setAttribute(Qt::WA_OpaquePaintEvent, false);
  client->setFont(fontFor(w.dialogFont));
  frame->setCentralWidget(client);
  frame->setWindowTitle(fromText(w.text.c_str()));
  frame->setWindowModality(Qt::ApplicationModal);
  w.frame = frame;
  w.widget = client;
  QRect area = pixelsOf(w, dialog.x, dialog.y, dialog.cx, dialog.cy);
  QPoint origin = ownerWindow && ownerWindow->widget
                      ? ownerWindow->widget->mapToGlobal(QPoint(0, 0))
                      : QPoint(0, 0);
  frame->resize(area.size());
  frame->move(origin + area.topLeft());
  // The platform window now, so that the dialog's window rectangle, frame included, is final
  // before WM_INITDIALOG: a dialog procedure that places the dialog there places it for good.
  frame->winId();

  for (UINT i = 0; i < dialog.itemCount; ++i) {
    const WINUI_DLGITEM& item = dialog.items[i];
    QRect r = pixelsOf(w, item.x, item.y, item.cx, item.cy);
    HWND control =
        CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE,
                       r.x(), r.y(), r.width(), r.height(), handle,
                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    if (!control) {
      HFONT font = w.dialogFont;
      DestroyWindow(handle);
      DeleteObject(font);
      return nullptr;
    }
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.dialogFont), 0);
  }
  return handle;
}

// Searches in creation order. If no enabled control has WS_TABSTOP the first child is taken
// anyway; null means the dialog has no controls.
HWND firstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    Window* control = liveWindow(child);
    if (control && (control->style & WS_TABSTOP) && !(control->style & WS_DISABLED)) return child;
  }
  return dialog.children.empty() ? nullptr : dialog.children.front();
}

Window* dialogWindow(HWND handle) {
  Window* w = liveWindow(handle);
  return w && w->dialog ? w : nullptr;
}

}  // namespace
}  // namespace winui

using namespace winui;

extern "C" {

INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dialogProc,
                       LPARAM param) noexcept try {
  const WINUI_RESOURCE* entry = findResource(instance, WINUI_RT_DIALOG, 0, templateName);
  if (!entry || !dialogProc || !qApp || (owner && !liveWindow(owner))) return -1;
  const auto& dialog = *static_cast<const WINUI_DLGTEMPLATE*>(entry->data);
  HWND handle = buildDialog(instance, dialog, owner, dialogProc);
  if (!handle) return -1;
  HWND focus = firstTabStop(*liveWindow(handle));
  if (SendMessage(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && focus)
    SetFocus(focus);
  Window* w = liveWindow(handle);
  if (w && !w->dialogEnded) {
    w->style |= WS_VISIBLE;
    w->frame->show();
    w->frame->activateWindow();
    QEventLoop loop;
    w->dialogLoop = &loop;
    loop.exec();
    if ((w = liveWindow(handle))) w->dialogLoop = nullptr;
  }
  INT_PTR result = (w = liveWindow(handle)) ? w->dialogResult : -1;
  HFONT font = w ? w->dialogFont : nullptr;
  DestroyWindow(handle);
  DeleteObject(font);
  return result;
} catch (...) {
  return failed("DialogBoxParam", INT_PTR(-1));
}

BOOL EndDialog(HWND handle, INT_PTR result) noexcept try {
  Window* w = dialogWindow(handle);
  if (!w) return 0;
  w->dialogEnded = true;
  w->dialogResult = result;
  w->style &= ~WS_VISIBLE;
  if (w->frame) w->frame->hide();
  if (w->dialogLoop) w->dialogLoop->quit();
  return 1;
} catch (...) {
  return failed("EndDialog", 0);
}

BOOL MapDialogRect(HWND handle, RECT* rect) noexcept try {
  Window* w = dialogWindow(handle);
  if (!w || !rect) return 0;
  *rect = RECT{toPixels(rect->left, w->baseUnitX, 4), toPixels(rect->top, w->baseUnitY, 8),
               toPixels(rect->right, w->baseUnitX, 4), toPixels(rect->bottom, w->baseUnitY, 8)};
  return 1;
} catch (...) {
  return failed("MapDialogRect", 0);
}

HWND GetDlgItem(HWND handle, int id) noexcept try {
  Window* w = liveWindow(handle);
  if (!w) return nullptr;
  for (HWND child : w->children)
    if (Window* control = liveWindow(child); control && control->id == id) return child;
  return nullptr;
} catch (...) {
  return failed("GetDlgItem", static_cast<HWND>(nullptr));
}

LRESULT SendDlgItemMessage(HWND handle, int id, UINT message, WPARAM wParam, LPARAM lParam) noexcept
    try {
  return SendMessage(GetDlgItem(handle, id), message, wParam, lParam);
} catch (...) {
  return failed("SendDlgItemMessage", LRESULT(0));
}

BOOL SetDlgItemText(HWND handle, int id, const char* text) noexcept try {
  return SetWindowText(GetDlgItem(handle, id), text);
} catch (...) {
  return failed("SetDlgItemText", 0);
}

UINT GetDlgItemText(HWND handle, int id, char* buffer, int size) noexcept try {
  HWND control = GetDlgItem(handle, id);
  if (!control) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(control, buffer, size));
} catch (...) {
  return failed("GetDlgItemText", UINT(0));
}

BOOL CheckDlgButton(HWND handle, int id, UINT check) noexcept try {
  HWND control = GetDlgItem(handle, id);
  if (!control) return 0;
  SendMessage(control, BM_SETCHECK, check, 0);
  return 1;
} catch (...) {
  return failed("CheckDlgButton", 0);
}

UINT IsDlgButtonChecked(HWND handle, int id) noexcept try {
  return static_cast<UINT>(SendDlgItemMessage(handle, id, BM_GETCHECK, 0, 0));
} catch (...) {
  return failed("IsDlgButtonChecked", UINT(0));
}

BOOL CheckRadioButton(HWND handle, int first, int last, int check) noexcept try {
  Window* w = liveWindow(handle);
  if (!w || first > last) return 0;
  for (HWND child : w->children) {
    Window* control = liveWindow(child);
    if (control && control->id >= first && control->id <= last)
      SendMessage(child, BM_SETCHECK, control->id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return 1;
} catch (...) {
  return failed("CheckRadioButton", 0);
}

}  // extern "C"
