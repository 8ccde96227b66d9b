/*
 * Implements the selector's two window classes and the logic that drives them. Each button window
 * keeps only a state number, which is also the index of the host bitmap it paints. Mouse input
 * goes from a button to its parent dialog as a message, and new states come back through
 * kSetStateMessage. The active count and the selected channel live in the single object behind
 * Selection(), shared by the functions that refresh, resize and select. The classes must be
 * registered before a dialog that uses them is created.
 */
#include "channel_selector.h"

#include <strings.h>

#include "plugin_state.h"

namespace bellmor::plugin {
namespace {

constexpr int kStateOffset = 0;  // the state's two extra window bytes
constexpr int kExtraBytes = 2;
constexpr int kChannelWidth = 22, kChannelHeight = 30;
constexpr int kLessMoreWidth = 24, kLessMoreHeight = 32;
// One bitmap for each state, since the state itself is the index: 0 to 3 for channels, 0 to 5 for
// less and more.
constexpr WORD kChannelBitmaps = 4;
constexpr WORD kLessMoreBitmaps = 6;

void SetButtonState(HWND button, WORD state) {
  SendMessage(button, kSetStateMessage, state, 0);
}

void SetControlState(HWND dialog, int control, WORD state) {
  SetButtonState(GetDlgItem(dialog, control), state);
}

bool ExperimentIsRunning() {
  return State().registered.bExperimentIsRunning != 0;
}

// Copies the host's bitmap for the button's state to the window's top left corner. A state
// without a bitmap in the host's array draws nothing.
void PaintButton(HWND button, const HBITMAP* bitmaps, WORD bitmapCount) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(button, &paint);
  const WORD state = ButtonState(button);
  if (dc && bitmaps && state < bitmapCount) {
    const HBITMAP bitmap = bitmaps[state];
    const HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, bitmap);
    // The memory context takes the window's mapping mode, and DPtoLP turns the bitmap's pixel size
    // into that mode's logical units, which BitBlt expects.
    SetMapMode(memory, GetMapMode(dc));
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    POINT size = {info.bmWidth, info.bmHeight};
    DPtoLP(memory, &size, 1);
    BitBlt(dc, 0, 0, size.x, size.y, memory, 0, 0, SRCCOPY);
    DeleteDC(memory);
  }
  // Runs even when nothing was drawn: BeginPaint and EndPaint validate the window, and without
  // them Windows would keep sending WM_PAINT.
  EndPaint(button, &paint);
}

// Keeps the position from the creation data but replaces the size with the fixed one, so the size
// asked for at creation has no effect.
void MoveToCreatedPosition(HWND button, LPARAM createStruct, int width, int height) {
  const auto* create = reinterpret_cast<const CREATESTRUCT*>(createStruct);
  MoveWindow(button, create->x, create->y, width, height, 1 /* repaint */);
}

// Stores a new state and redraws without erasing.
void StoreState(HWND button, WPARAM state) {
  SetWindowWord(button, kStateOffset, static_cast<WORD>(state));
  InvalidateRect(button, nullptr, 0 /* no erase */);
}

void NotifyDialog(HWND button, UINT message) {
  SendMessage(GetParent(button), message, reinterpret_cast<WPARAM>(button), ButtonState(button));
}

LRESULT ChannelButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CREATE:
      MoveToCreatedPosition(button, lParam, kChannelWidth, kChannelHeight);
      return 0;
    case WM_PAINT:
      PaintButton(button, State().channelBitmaps, kChannelBitmaps);
      return 0;
    case kSetStateMessage:
      StoreState(button, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      NotifyDialog(button, kChannelPressed);
      return 0;
    case WM_LBUTTONUP:
      NotifyDialog(button, kChannelReleased);
      return 0;
    case WM_LBUTTONDBLCLK:
      // During an experiment double clicks are dropped, while single presses and releases still
      // reach the dialog.
      if (!ExperimentIsRunning()) NotifyDialog(button, kChannelDoubleClick);
      return 0;
    case WM_RBUTTONDBLCLK:
      if (!ExperimentIsRunning()) NotifyDialog(button, kChannelRightDoubleClick);
      return 0;
    case kDeselectMessage:
      // Only a selected button changes, so one that has already become inactive is not shown as
      // active again.
      if (ButtonState(button) == kChannelSelected) StoreState(button, kChannelActive);
      return 0;
    default:
      return DefWindowProc(button, message, wParam, lParam);
  }
}

bool IsDisabledLessMore(WORD state) {
  return state == kLessDisabled || state == kMoreDisabled;
}

// StoreState only marks the window for painting. UpdateWindow paints at once, so the new look is
// visible before any further work such as the command to the dialog.
void RedrawNow(HWND button, WORD state) {
  StoreState(button, state);
  UpdateWindow(button);
}

// One procedure serves both buttons and tells them apart by state alone: 0 to 2 belong to less, 3
// to 5 to more. A more button must therefore be given a state of its own range before it is used,
// because a new window starts at 0.
LRESULT LessMoreButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CREATE:
      MoveToCreatedPosition(button, lParam, kLessMoreWidth, kLessMoreHeight);
      return 0;
    case WM_PAINT:
      PaintButton(button, State().lessMoreBitmaps, kLessMoreBitmaps);
      return 0;
    case kSetStateMessage:
      // Disabled while it holds the capture (a refresh during a press): the capture goes back,
      // so the release sends no command.
      StoreState(button, wParam);
      if (IsDisabledLessMore(static_cast<WORD>(wParam)) && GetCapture() == button) ReleaseCapture();
      return 0;
    case WM_LBUTTONDOWN: {
      const WORD state = ButtonState(button);
      if (IsDisabledLessMore(state)) return 0;
      RedrawNow(button, state <= kLessPressed ? kLessPressed : kMorePressed);
      SetCapture(button);
      return 0;
    }
    case WM_LBUTTONUP: {
      // The command goes wherever the pointer is released, as long as the press captured it.
      const WORD state = ButtonState(button);
      if (GetCapture() != button || IsDisabledLessMore(state)) return 0;
      ReleaseCapture();
      const bool less = state < kMoreDisabled;
      // The enabled state is stored before the command is sent. If the handler calls
      // ChangeActiveChannelCount and that disables this button, for example when less takes the
      // count from 2 to 1, storing it afterwards would undo the change.
      RedrawNow(button, less ? kLessEnabled : kMoreEnabled);
      SendMessage(GetParent(button), WM_COMMAND,
                  MAKEWPARAM(less ? kLessButton : kMoreButton, BN_CLICKED), 0);
      return 0;
    }
    default:
      return DefWindowProc(button, message, wParam, lParam);
  }
}

void RegisterButtonClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style) {
  WNDCLASS windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  // Reserves the bytes that hold the state; Windows sets them to zero for a new window.
  windowClass.cbWndExtra = kExtraBytes;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  windowClass.lpszClassName = name;
  RegisterClass(&windowClass);
}

// Called by EnumChildWindows for each child window; returning 1 continues the enumeration. The
// zero lParam of WM_SETFONT asks for no immediate redraw.
BOOL SetChildFont(HWND child, LPARAM font) {
  char className[101] = "";
  GetClassName(child, className, sizeof className);
  if (strcasecmp(className, "EDIT") != 0 && strcasecmp(className, "LISTBOX") != 0 &&
      strcasecmp(className, "COMBOBOX") != 0)
    SendMessage(child, WM_SETFONT, static_cast<WPARAM>(font), 0);
  return 1;
}

}  // namespace

ChannelSelection& Selection() {
  static ChannelSelection selection;
  return selection;
}

void RegisterSelectorClasses(HINSTANCE instance) {
  // Without CS_DBLCLKS a window gets no double-click messages. The less and more class leaves it
  // out, so a quick second click arrives as another ordinary press and counts as one more step.
  RegisterButtonClass(instance, kChannelButtonClass, ChannelButtonProc, CS_DBLCLKS);
  RegisterButtonClass(instance, kLessMoreButtonClass, LessMoreButtonProc, 0);
}

void UnregisterSelectorClasses(HINSTANCE instance) {
  UnregisterClass(kChannelButtonClass, instance);
  UnregisterClass(kLessMoreButtonClass, instance);
}

WORD ButtonState(HWND button) {
  return GetWindowWord(button, kStateOffset);
}

// With 5 active channels, channel 2 selected and a limit of 8, button 2 becomes selected, 0, 1, 3
// and 4 active, and 5 to 7 inactive. Buttons from the limit upwards are not touched.
void RefreshChannelSelector(HWND dialog) {
  const ChannelSelection& s = Selection();
  for (int c = 0; c < s.limit; ++c) {
    // The inactive test comes first, so a selected index at or beyond the active count is not
    // shown as selected.
    const WORD state = c >= s.activeCount ? kChannelInactive
                       : c == s.selected  ? kChannelSelected
                                          : kChannelActive;
    SetControlState(dialog, kFirstChannelButton + c, state);
  }
  if (State().registered.bExperimentIsRunning == 1) {
    SetControlState(dialog, kLessButton, kLessDisabled);
    SetControlState(dialog, kMoreButton, kMoreDisabled);
  } else {
    SetControlState(dialog, kLessButton, s.activeCount >= 2 ? kLessEnabled : kLessDisabled);
    SetControlState(dialog, kMoreButton, s.activeCount >= s.limit ? kMoreDisabled : kMoreEnabled);
  }
  CenterOverHost(dialog, State().hostWindow);
  ApplyDialogFont(dialog);
}

// Updates only the buttons that change, and unlike a full refresh does not move the dialog. With 8
// active and channel 7 selected, less enables more, lowers the count to 7, makes button 7 inactive
// and moves the selection to channel 6.
void ChangeActiveChannelCount(HWND dialog, int command) {
  ChannelSelection& s = Selection();
  if (command == kLessButton && s.activeCount >= 2) {
    if (s.activeCount == s.limit) SetControlState(dialog, kMoreButton, kMoreEnabled);
    --s.activeCount;
    if (s.activeCount < 2) SetControlState(dialog, kLessButton, kLessDisabled);
    // After the decrement the count is the index of the channel just dropped.
    SetControlState(dialog, kFirstChannelButton + s.activeCount, kChannelInactive);
    if (s.selected >= s.activeCount) {
      s.selected = s.activeCount - 1;
      SetControlState(dialog, kFirstChannelButton + s.selected, kChannelSelected);
    }
  } else if (command == kMoreButton && s.activeCount < s.limit) {
    if (s.activeCount == 1) SetControlState(dialog, kLessButton, kLessEnabled);
    ++s.activeCount;
    if (s.activeCount >= s.limit) SetControlState(dialog, kMoreButton, kMoreDisabled);
    SetControlState(dialog, kFirstChannelButton + s.activeCount - 1, kChannelActive);
  }
}

void SelectChannel(HWND dialog, HWND clickedButton) {
  ChannelSelection& s = Selection();
  const int channel = GetDlgCtrlID(clickedButton) - kFirstChannelButton;
  if (GetParent(clickedButton) != dialog || channel < 0 || channel >= s.activeCount) return;
  // The old button is deselected before the new one is selected. Clicking the channel that is
  // already selected thus ends with it selected; the reverse order would leave it merely active.
  SendMessage(GetDlgItem(dialog, kFirstChannelButton + s.selected), kDeselectMessage, 0, 0);
  s.selected = channel;
  SetButtonState(clickedButton, kChannelSelected);
}

void CenterOverHost(HWND dialog, HWND hostWindow) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  POINT centre{};
  if (hostWindow) {
    RECT client{};
    GetClientRect(hostWindow, &client);
    centre = {(client.right - client.left) / 2, (client.bottom - client.top) / 2};
    ClientToScreen(hostWindow, &centre);
  } else {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    centre = {desktop.left + (desktop.right - desktop.left) / 2,
              desktop.top + (desktop.bottom - desktop.top) / 2};
  }
  int x = centre.x - width / 2;
  int y = centre.y - height / 2;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Right and bottom are limited first, left and top last, so a dialog larger than the screen
  // keeps its top left corner visible. With a 1920 wide screen, a 400 wide dialog at x = 1650
  // moves to 1520.
  if (x + width > screenWidth) x = screenWidth - width;
  if (y + height > screenHeight) y = screenHeight - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(dialog, x, y, width, height, 0 /* no repaint */);
}

void ApplyDialogFont(HWND dialog) {
  PluginState& state = State();
  // If no font could be made the field stays null, so the next refresh tries again; until then the
  // children receive a null font, which means the system font.
  if (!state.dialogFont) {
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    LOGFONT logFont{};
    if (dialogFont && GetObject(dialogFont, sizeof logFont, &logFont) == sizeof logFont &&
        state.services.CreateStackedFontIndirect) {
      logFont.lfWeight = FW_NORMAL;
      state.dialogFont = state.services.CreateStackedFontIndirect(&logFont);
    }
  }
  EnumChildWindows(dialog, SetChildFont, reinterpret_cast<LPARAM>(state.dialogFont));
}

}  // namespace bellmor::plugin
