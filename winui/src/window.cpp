// Window classes, windows, messages, geometry, focus and mouse capture.
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "boundary.h"
#include "objects.h"
#include "widgets.h"

namespace winui {

// Maps Win32-style window calls onto Qt widgets and turns Qt events back into window messages. A
// handle leads through liveWindow to a Window record, which holds the widgets, and the widgets
// keep the handle for the way back. Qt handlers pass their events to SendMessage, which runs the
// window's procedure, and hold a DispatchScope meanwhile so that deleteWidget postpones deletion.
// A procedure may destroy windows, so code that goes on to use a record after a send looks it up
// again.
DispatchScope::DispatchScope() {
  ++state().dispatchDepth;
}
// The depth is a count because handlers nest: a resize caused inside a mouse handler raises it
// from 1 to 2, and leaving the inner handler brings it back to 1, so deletion stays postponed
// until the outer one has returned too.
DispatchScope::~DispatchScope() {
  --state().dispatchDepth;
}

namespace {

// A posted message waiting in Qt's event queue.
class PostedMessage : public QEvent {
 public:
  // Registers the event type once, on first use; later calls return the same number, which
  // PostedMessageReceiver::event relies on before it casts.
  static QEvent::Type type() {
    static const int registered = QEvent::registerEventType();
    return static_cast<QEvent::Type>(registered);
  }
  PostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
      : QEvent(type()), window(window), message(message), wParam(wParam), lParam(lParam) {}
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// One object receives the posted messages of all windows. Qt delivers events of equal priority to
// a receiver in posting order, so messages to different windows keep their order too, and a
// destroyed window takes no queued event with it.
class PostedMessageReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != PostedMessage::type()) return QObject::event(event);
    auto* posted = static_cast<PostedMessage*>(event);
    DispatchScope scope;
    // The window is looked up at delivery, since it may have been destroyed after the post. Its
    // message is then dropped, and the event still counts as handled.
    if (liveWindow(posted->window))
      SendMessage(posted->window, posted->message, posted->wParam, posted->lParam);
    return true;
  }
};

// The receiver is created at the first post and stays for the life of the process, so it does not
// depend on the order of static destruction.
PostedMessageReceiver& postedMessageReceiver() {
  static auto* receiver = new PostedMessageReceiver();
  return *receiver;
}

// Qt's buttons() gives the state after the event. A left press with Shift held yields MK_LBUTTON |
// MK_SHIFT, while the matching release yields MK_SHIFT alone.
WPARAM mouseKeys(const QMouseEvent* event) {
  WPARAM keys = 0;
  if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (event->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Registered classes match on both instance and case-folded name. Built-in records are skipped in
// the loop and found by name alone, whatever the instance.
WindowClass* findClass(HINSTANCE instance, const char* name) {
  std::string folded = foldCase(name);
  for (auto& windowClass : state().classes)
    if (!windowClass->builtIn && windowClass->record.hInstance == instance &&
        foldCase(windowClass->name.c_str()) == folded)
      return windowClass.get();
  return builtInClass(folded);
}

QWidget* clientOf(HWND handle) {
  Window* found = liveWindow(handle);
  return found ? found->widget.data() : nullptr;
}

// An owned window counts as top-level as well, so for these windows parent means the owner and not
// a containing window. SetWindowLongPtr refuses GWL_STYLE, so callers cannot switch a window
// between the two kinds.
bool isTopLevelWindow(const Window& window) {
  return !(window.style & WS_CHILD);
}

// Hides first, so the widget leaves the screen even when its deletion has to wait. While a handler
// is running, the widget may be the very one whose event is on the stack, and deleting it there
// would return into a freed object.
void deleteWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  if (state().dispatchDepth > 0)
    widget->deleteLater();
  else
    delete widget;
}

// Sends WM_DESTROY to the parent before its children, so a procedure can still reach its child
// windows while it cleans up.
void sendDestroy(HWND handle) {
  SendMessage(handle, WM_DESTROY, 0, 0);
  Window* found = liveWindow(handle);
  if (!found) return;
  // Works on a copy, because the procedures called below may create or destroy children and so
  // change the list.
  std::vector<HWND> children = found->children;
  for (HWND child : children)
    if (liveWindow(child)) sendDestroy(child);
}

// root: the window that DestroyWindow named, whose widget leaves the screen with it; the widgets
// of the windows below it are deleted with their parent's.
void sendNcDestroyAndRemove(HWND handle, bool root) {
  Window* found = liveWindow(handle);
  if (!found) return;
  std::vector<HWND> children = found->children;
  // Children go first here, the reverse of sendDestroy. Each one erases itself from this window's
  // list, which is why the loop runs over a copy.
  for (HWND child : children) sendNcDestroyAndRemove(child, false);
  // The record is still in the table while this message runs, so the procedure can read its extra
  // bytes and user data one last time.
  SendMessage(handle, WM_NCDESTROY, 0, 0);
  found = liveWindow(handle);
  if (!found) return;
  // For an owned top-level window the parent is its owner, whose children list does not hold it,
  // so the erase removes nothing.
  if (Window* parent = liveWindow(found->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  }
  // Balances the increment in CreateWindowEx; UnregisterClass refuses a class while this count is
  // above 0.
  if (found->windowClass) --found->windowClass->liveWindows;
  QWidget* own = root || isTopLevelWindow(*found) ? found->frame.data() : nullptr;
  HMENU menuBar = isTopLevelWindow(*found) ? found->menu : nullptr;
  // The record leaves the table before the widget is deleted, so events that Qt raises while
  // hiding or deleting it find no live window and reach no procedure. The widget and the menu are
  // read beforehand because found dangles from here on.
  state().windows.remove(handle);
  deleteWidget(own);
  if (menuBar) DestroyMenu(menuBar);  // a window's menu bar goes with it
}

// Climbs the parent links from candidate, which may be root itself, and stops at the first
// top-level window, since the next link would lead to an owner. A button in a dialog is in the
// dialog's subtree, but not in that of the frame owning the dialog.
bool inSubtree(HWND candidate, HWND root) {
  for (Window* w = liveWindow(candidate); w; w = liveWindow(w->parent)) {
    if (w->handle == root) return true;
    if (isTopLevelWindow(*w)) break;
  }
  return false;
}

}  // namespace

ClientWidget::ClientWidget(HWND handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  setProperty("winuiWindow", QVariant::fromValue(reinterpret_cast<quintptr>(handle)));
  // Keeps Qt from clearing the area before paintEvent, so that an invalidation without erasing
  // leaves the old pixels in place.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would be
  // missing for a plain hover.
  setMouseTracking(true);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  DispatchScope scope;
  Window* found = liveWindow(handle_);
  if (!found) return;
  QPainter painter(this);
  if (found->dialog) {  // dialogs draw their face and leave the rest to their controls
    // The widget is marked opaque, so Qt has not filled this area and the dialog must do it.
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  // With no area marked invalid, the paint came from the system, such as when a window is
  // uncovered. This is read before paintWindow runs the procedure.
  bool systemExpose = found->invalid.isNull();
  paintWindow(*found, painter, event->rect(), systemExpose);
}

// Sends to the capture holder if it is alive, otherwise to this window. The position goes through
// screen coordinates into the target's client area and may be negative: a pointer at (90, 50) with
// the holder's client at (100, 40) gives (-10, 10).
void ClientWidget::sendMouse(UINT message, QMouseEvent* event) {
  DispatchScope scope;
  HWND target = liveWindow(state().capture) ? state().capture : handle_;
  QWidget* targetWidget = clientOf(target);
  if (!targetWidget) return;
  QPoint point = targetWidget->mapFromGlobal(event->globalPosition().toPoint());
  SendMessage(target, message, mouseKeys(event), MAKELPARAM(point.x(), point.y()));
}

void ClientWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) sendMouse(WM_LBUTTONDOWN, event);
  if (event->button() == Qt::RightButton) sendMouse(WM_RBUTTONDOWN, event);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) sendMouse(WM_LBUTTONUP, event);
  if (event->button() == Qt::RightButton) sendMouse(WM_RBUTTONUP, event);
}

// Qt delivers this event in place of the second press. Without CS_DBLCLKS it is sent as an
// ordinary button-down, so a fast clicker gives down, up, down, up and no click is lost.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  Window* found = liveWindow(handle_);
  bool doubleClicks =
      found && found->windowClass && (found->windowClass->record.style & CS_DBLCLKS);
  if (event->button() == Qt::LeftButton)
    sendMouse(doubleClicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event);
  if (event->button() == Qt::RightButton)
    sendMouse(doubleClicks ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, event);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event) {
  sendMouse(WM_MOUSEMOVE, event);
}

// The window losing the focus is not named: wParam is 0, as it is for WM_KILLFOCUS below.
void ClientWidget::focusInEvent(QFocusEvent*) {
  DispatchScope scope;
  SendMessage(handle_, WM_SETFOCUS, 0, 0);
}

void ClientWidget::focusOutEvent(QFocusEvent*) {
  DispatchScope scope;
  SendMessage(handle_, WM_KILLFOCUS, 0, 0);
}

// Reports child windows only, relative to the parent's client area. The client of a top-level
// window sits still inside its frame, so FrameWidget::moveEvent reports for it.
void ClientWidget::moveEvent(QMoveEvent* event) {
  DispatchScope scope;
  Window* found = liveWindow(handle_);
  if (found && !isTopLevelWindow(*found))
    SendMessage(handle_, WM_MOVE, 0, MAKELPARAM(event->pos().x(), event->pos().y()));
}

// Serves both kinds of window, because a frame resizes its central client widget. The size sent is
// the client area's, without caption or menu bar.
void ClientWidget::resizeEvent(QResizeEvent*) {
  DispatchScope scope;
  SendMessage(handle_, WM_SIZE, 0, MAKELPARAM(width(), height()));
}

// The owner's frame becomes the Qt parent, while the window flag keeps this a separate window
// instead of embedding it there.
FrameWidget::FrameWidget(HWND handle, QWidget* owner, bool dialog)
    : QMainWindow(owner, dialog ? Qt::Dialog : Qt::Window), handle_(handle) {}

// The scope matters here: DefWindowProc answers WM_CLOSE with DestroyWindow, which would otherwise
// delete this frame while its own closeEvent is running.
void FrameWidget::closeEvent(QCloseEvent* event) {
  event->ignore();  // the window procedure decides (DefWindowProc destroys the window)
  DispatchScope scope;
  SendMessage(handle_, WM_CLOSE, 0, 0);
}

void FrameWidget::keyPressEvent(QKeyEvent* event) {
  DispatchScope scope;
  Window* found = liveWindow(handle_);
  if (!found || !found->dialog) return QMainWindow::keyPressEvent(event);
  int command = 0;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    command = IDOK;
    // Looks at direct children only, and the last default push button wins; with none the command
    // stays IDOK. The mask separates the button's type from its other style bits.
    for (HWND child : found->children) {
      Window* control = liveWindow(child);
      if (control && control->kind == ControlKind::PushButton &&
          (control->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        command = control->id;
    }
  } else if (event->key() == Qt::Key_Escape) {
    command = IDCANCEL;
  } else {
    return QMainWindow::keyPressEvent(event);
  }
  // The low word carries the id and the high word the notification, as if the button had been
  // clicked. For a default button with id 5, Enter sends 5 and BN_CLICKED.
  SendMessage(handle_, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(handle_, command)));
}

void FrameWidget::moveEvent(QMoveEvent* event) {
  DispatchScope scope;
  // CreateWindowEx moves the frame before it stores the client widget in the record, so widget can
  // still be null here. The position sent is the client area's corner on the screen, not the
  // frame's.
  if (Window* found = liveWindow(handle_); found && found->widget) {
    QPoint client = found->widget->mapToGlobal(QPoint(0, 0));
    SendMessage(handle_, WM_MOVE, 0, MAKELPARAM(client.x(), client.y()));
  }
  QMainWindow::moveEvent(event);
}

// Destroys a window with everything it owns and contains. The destroying mark is set before any
// message goes out, so a procedure that calls DestroyWindow again from WM_DESTROY gets 0 and does
// not start a second round.
void destroyWindowTree(HWND handle) {
  Window* found = liveWindow(handle);
  if (!found || found->destroying) return;
  found->destroying = true;
  // Owned top-level windows go first, as they would with their owner.
  std::vector<HWND> owned;
  // The handles are collected first, because each destruction removes entries from the table being
  // walked.
  for (auto& [value, other] : state().windows.all())
    if (other->parent == handle && isTopLevelWindow(*other) && !other->desktop)
      owned.push_back(other->handle);
  for (HWND ownedWindow : owned) destroyWindowTree(ownedWindow);
  // Runs before WM_DESTROY, so the holder hears WM_CAPTURECHANGED while it is still a whole
  // window.
  if (liveWindow(state().capture) && inSubtree(state().capture, handle)) ReleaseCapture();
  if (state().capture && !liveWindow(state().capture)) state().capture = nullptr;
  // Two passes over the tree: for parent P with child C the order is WM_DESTROY to P, WM_DESTROY
  // to C, WM_NCDESTROY to C, WM_NCDESTROY to P.
  sendDestroy(handle);
  sendNcDestroyAndRemove(handle, true);
}

}  // namespace winui

using namespace winui;

extern "C" {

ATOM RegisterClass(const WNDCLASS* windowClass) noexcept try {
  // Class extra bytes and class menus are refused outright rather than ignored, and window extra
  // bytes must lie between 0 and 256.
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      !*windowClass->lpszClassName || windowClass->cbClsExtra != 0 || windowClass->cbWndExtra < 0 ||
      windowClass->cbWndExtra > 256 || windowClass->lpszMenuName)
    return 0;
  std::string folded = foldCase(windowClass->lpszClassName);
  // A name may be used again under another instance, but not in different case under the same one.
  // Built-in names are closed to every instance.
  for (auto& existing : state().classes)
    if (existing->record.hInstance == windowClass->hInstance &&
        foldCase(existing->name.c_str()) == folded)
      return 0;
  if (isBuiltInClassName(folded)) return 0;
  auto added = std::make_unique<WindowClass>();
  added->record = *windowClass;
  added->name = windowClass->lpszClassName;
  added->record.lpszClassName = nullptr;  // the name lives in added->name
  state().classes.push_back(std::move(added));
  // Atoms count up from 0xC000 and stay at 0xFFFF once there, because wrapping to 0 would read as
  // a failure. The atom is not stored with the class; lookups go by name.
  static ATOM nextAtom = 0xC000;
  return nextAtom == 0xFFFF ? 0xFFFF : nextAtom++;
} catch (...) {
  // The entry points are noexcept, so an exception leaving one would end the process. Each catches
  // it in its function try block and returns its failure value through failed.
  return failed("RegisterClass", ATOM(0));
}

BOOL UnregisterClass(const char* className, HINSTANCE instance) noexcept try {
  std::string folded = foldCase(className);
  auto& classes = state().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if ((*it)->builtIn || (*it)->record.hInstance != instance ||
        foldCase((*it)->name.c_str()) != folded)
      continue;
    // Window records hold plain pointers to their class, so erasing it while one of them lives
    // would leave that pointer dangling.
    if ((*it)->liveWindows > 0) return 0;
    classes.erase(it);
    return 1;
  }
  return 0;
} catch (...) {
  return failed("UnregisterClass", 0);
}

BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass) noexcept try {
  WindowClass* found = findClass(instance, className);
  if (!found || !windowClass) return 0;
  *windowClass = found->record;
  // The name points into the class record, so it stays usable only until the class is
  // unregistered.
  windowClass->lpszClassName = found->name.c_str();
  return 1;
} catch (...) {
  return failed("GetClassInfo", 0);
}

// Checks its arguments, builds record and widgets, sends WM_CREATE and only then attaches the menu
// and shows the window. The handle is looked up again after each step that runs the procedure.
// menuHandle has two meanings: the control id of a child, or the menu of a top-level window.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuHandle,
                    HINSTANCE instance, void* param) noexcept try {
  if (!qApp) return nullptr;
  WindowClass* windowClass = findClass(instance, className);
  if (!windowClass) return nullptr;
  bool child = style & WS_CHILD;
  Window* parentWindow = liveWindow(parent);
  // A child needs a live parent. A top-level window may have none, but an owner that is named must
  // be alive.
  if (child && !parentWindow) return nullptr;
  if (!child && parent && !parentWindow) return nullptr;
  if (!child && menuHandle && !menu(menuHandle)) return nullptr;

  auto created = std::make_unique<Window>();
  Window& w = *created;
  // The table owns the record from here on; w stays valid because it refers to the heap object and
  // not to the moved pointer. The widgets below need the handle, so it is made first.
  HWND handle = state().windows.add<HWND>(std::move(created));
  w.handle = handle;
  w.windowClass = windowClass;
  // Copied from the class, so replacing the procedure through GWLP_WNDPROC affects this window
  // alone.
  w.proc = windowClass->record.lpfnWndProc;
  w.parent = parent;
  w.instance = instance;
  w.style = style;
  w.exStyle = exStyle;
  w.text = windowName ? windowName : "";
  w.extraBytes.assign(static_cast<size_t>(windowClass->record.cbWndExtra), 0);
  ++windowClass->liveWindows;
  if (child) {
    w.id = static_cast<int>(reinterpret_cast<uintptr_t>(menuHandle));
    QWidget* parentWidget = parentWindow->widget;
    if (windowClass->builtIn) {
      w.kind = controlKind(foldCase(className), style);
      w.widget = createControlWidget(w, parentWidget);
    } else {
      w.widget = new ClientWidget(handle, parentWidget);
    }
    // A child has one widget in both roles. A top-level window has two: frame for showing,
    // enabling and moving, widget for its client area.
    w.frame = w.widget;
    w.widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    parentWindow->children.push_back(handle);
  } else {
    QWidget* owner = parentWindow ? parentWindow->frame.data() : nullptr;
    auto* frame = new FrameWidget(handle, owner, false);
    frame->setProperty("winuiWindow", QVariant::fromValue(reinterpret_cast<quintptr>(handle)));
    auto* client = new ClientWidget(handle, frame);
    frame->setCentralWidget(client);
    frame->setWindowTitle(fromText(windowName));
    frame->move(x, y);
    frame->resize(std::max(width, 1), std::max(height, 1));
    w.frame = frame;
    w.widget = client;
  }
  // Only the presence of a class cursor counts, since LoadCursor hands out no cursor but the
  // arrow.
  if (windowClass->record.hCursor) w.widget->setCursor(Qt::ArrowCursor);
  if (style & WS_DISABLED) w.frame->setEnabled(false);

  // Filled by position in the structure's order, where height comes before width and y before x.
  CREATESTRUCT create{
      param,      instance,  menuHandle, parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!liveWindow(handle)) return nullptr;  // destroyed by its own WM_CREATE
  // Attached after WM_CREATE, because a window destroys its menu when it goes. A creation refused
  // with -1 thus leaves the menu with the caller.
  if (!child && menuHandle) SetMenu(handle, menuHandle);
  if (Window* made = liveWindow(handle)) {
    // ShowWindow returns early when the style already says visible, so with the bit left set the
    // widget would never be shown.
    made->style &= ~WS_VISIBLE;  // ShowWindow sets it again
    // An explicit hide is needed, as Qt otherwise shows a child along with its parent even without
    // WS_VISIBLE.
    if (child) made->frame->hide();
  }
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return liveWindow(handle) ? handle : nullptr;
} catch (...) {
  return failed("CreateWindowEx", static_cast<HWND>(nullptr));
}

BOOL DestroyWindow(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || found->destroying) return 0;
  destroyWindowTree(handle);
  return 1;
} catch (...) {
  return failed("DestroyWindow", 0);
}

BOOL IsWindow(HWND handle) noexcept try { return liveWindow(handle) ? 1 : 0; } catch (...) {
  return failed("IsWindow", 0);
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) noexcept try {
  Window* found = liveWindow(handle);
  if (!found) return 0;
  switch (message) {
    case WM_ERASEBKGND: {
      HBRUSH brush = found->windowClass ? found->windowClass->record.hbrBackground : nullptr;
      // The 0 tells the sender that the background is still to be erased.
      if (!brush || !wParam) return 0;
      RECT client;
      GetClientRect(handle, &client);
      return FillRect(reinterpret_cast<HDC>(wParam), &client, brush) ? 1 : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The BeginPaint and EndPaint pair validates the area even though nothing is drawn;
      // otherwise it would stay invalid.
      if (BeginPaint(handle, &ps)) EndPaint(handle, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SETTEXT:
      // The text is copied into the record, so the sender's buffer need not outlive the call. Only
      // a top-level window also shows it as a caption.
      found->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (isTopLevelWindow(*found) && found->frame)
        found->frame->setWindowTitle(fromText(found->text.c_str()));
      return 1;
    case WM_GETTEXT:
      return copyText(found->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(found->text.size());
    case WM_SETFONT:
      found->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(found->font);
    default:
      return 0;
  }
} catch (...) {
  return failed("DefWindowProc", LRESULT(0));
}

// Calls the procedure directly and returns its answer. A dead handle gives 0, the same as a
// procedure answering 0. An exception ends at the innermost send, so a throw during WM_DESTROY
// reads as 0 and the destruction carries on.
LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->proc) return 0;
  return found->proc(handle, message, wParam, lParam);
} catch (...) {
  return failed("SendMessage", LRESULT(0));
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) noexcept try {
  if (!liveWindow(handle) || !qApp) return 0;
  // Qt takes ownership of the event. Only the parameter values are stored, so anything they point
  // to must still exist when the message is delivered.
  QCoreApplication::postEvent(&postedMessageReceiver(),
                              new PostedMessage(handle, message, wParam, lParam));
  return 1;
} catch (...) {
  return failed("PostMessage", 0);
}

}  // extern "C"

namespace {

// Checks that the whole value fits, negative offsets first because the cast would turn them into
// huge ones. With 4 extra bytes a WORD fits at offset 2 (2 + 2 = 4) but not at 3 (3 + 2 = 5).
template <typename Value>
bool extraBytesAt(Window* found, int offset, Value** where) {
  if (!found || offset < 0 ||
      static_cast<size_t>(offset) + sizeof(Value) > found->extraBytes.size())
    return false;
  *where = reinterpret_cast<Value*>(found->extraBytes.data() + offset);
  return true;
}

template <typename Value>
Value readExtra(HWND handle, int offset) {
  Value* where = nullptr;
  if (!extraBytesAt(liveWindow(handle), offset, &where)) return 0;
  Value value;
  // Copied bytewise because the offset need not be aligned for Value.
  std::memcpy(&value, where, sizeof value);
  return value;
}

// Computes the right and bottom edges from the size, as a RECT excludes them while QRect::right()
// is the last column inside. Left 5 and width 30 give 35, where right() would give 34.
RECT toRect(const QRect& r) noexcept {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect screenGeometry() {
  QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->geometry() : QRect();
}

// The frame around a top-level window's client area, as its platform window knows it: from the
// window's creation on, also before it is first shown (Qt's own frame geometry waits for that).
QMargins frameMarginsOf(const QWidget& frame) noexcept {
  const QWindow* native = frame.windowHandle();
  return native ? native->frameMargins() : QMargins();
}

// A top-level window's rectangle with its frame; its position is the frame's.
QRect windowRectOf(const QWidget& frame) noexcept {
  return QRect(frame.pos(), frame.size().grownBy(frameMarginsOf(frame)));
}

// Returns the value replaced, or 0 when the range check fails, which looks the same as a stored 0.
template <typename Value>
Value writeExtra(HWND handle, int offset, Value value) {
  Value* where = nullptr;
  if (!extraBytesAt(liveWindow(handle), offset, &where)) return 0;
  Value previous;
  std::memcpy(&previous, where, sizeof previous);
  std::memcpy(where, &value, sizeof value);
  return previous;
}

}  // namespace

extern "C" {

WORD GetWindowWord(HWND handle, int offset) noexcept try {
  return readExtra<WORD>(handle, offset);
} catch (...) {
  return failed("GetWindowWord", WORD(0));
}
WORD SetWindowWord(HWND handle, int offset, WORD value) noexcept try {
  return writeExtra<WORD>(handle, offset, value);
} catch (...) {
  return failed("SetWindowWord", WORD(0));
}
// Reads the extra bytes alone; style, id and the other named values are answered by
// GetWindowLongPtr.
LONG GetWindowLong(HWND handle, int offset) noexcept try {
  return readExtra<LONG>(handle, offset);
} catch (...) {
  return failed("GetWindowLong", LONG(0));
}
LONG SetWindowLong(HWND handle, int offset, LONG value) noexcept try {
  return writeExtra<LONG>(handle, offset, value);
} catch (...) {
  return failed("SetWindowLong", LONG(0));
}

intptr_t GetWindowLongPtr(HWND handle, int index) noexcept try {
  Window* found = liveWindow(handle);
  if (!found) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<intptr_t>(found->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<intptr_t>(found->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<intptr_t>(found->parent);
    case GWLP_ID:
      return found->id;
    case GWL_STYLE:
      return static_cast<intptr_t>(found->style);
    case GWL_EXSTYLE:
      return static_cast<intptr_t>(found->exStyle);
    case GWLP_USERDATA:
      return found->userData;
    default:
      // Other indexes are offsets into the extra bytes and need room for a whole pointer: 8 bytes
      // on a 64-bit build, so a class with 4 extra bytes gives 0.
      return readExtra<intptr_t>(handle, index);
  }
} catch (...) {
  return failed("GetWindowLongPtr", intptr_t(0));
}

intptr_t SetWindowLongPtr(HWND handle, int index, intptr_t value) noexcept try {
  Window* found = liveWindow(handle);
  if (!found) return 0;
  intptr_t previous = GetWindowLongPtr(handle, index);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused, as SendMessage would then skip the window. The previous one
      // is returned so that a replacement can pass messages on to it.
      if (!value) return 0;
      found->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_ID:
      found->id = static_cast<int>(value);
      return previous;
    case GWLP_USERDATA:
      found->userData = value;
      return previous;
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT:
    case GWL_STYLE:
    case GWL_EXSTYLE:
      return 0;  // fixed at creation here
    default:
      return writeExtra<intptr_t>(handle, index, value);
  }
} catch (...) {
  return failed("SetWindowLongPtr", intptr_t(0));
}

BOOL SetWindowText(HWND handle, const char* text) noexcept try {
  if (!liveWindow(handle)) return 0;
  // Goes through the message so that the window's own procedure can act on the new text. A null
  // text counts as empty.
  return SendMessage(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? 1 : 0;
} catch (...) {
  return failed("SetWindowText", 0);
}

int GetWindowText(HWND handle, char* buffer, int size) noexcept try {
  // Checked before sending, because the procedure writes straight into the buffer.
  if (!liveWindow(handle) || !buffer || size <= 0) return 0;
  return static_cast<int>(
      SendMessage(handle, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
} catch (...) {
  return failed("GetWindowText", 0);
}

int GetWindowTextLength(HWND handle) noexcept try {
  return static_cast<int>(SendMessage(handle, WM_GETTEXTLENGTH, 0, 0));
} catch (...) {
  return failed("GetWindowTextLength", 0);
}

// For a top-level window this is its owner. A parent that no longer lives gives null instead of a
// stale handle.
HWND GetParent(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  return found && liveWindow(found->parent) ? found->parent : nullptr;
} catch (...) {
  return failed("GetParent", static_cast<HWND>(nullptr));
}

namespace {
// Visits each child followed at once by its descendants. False means the callback stopped the walk
// and ends it at every level; a window that the callback destroyed is passed over and the walk
// goes on.
bool enumerate(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* found = liveWindow(parent);
  if (!found) return true;
  std::vector<HWND> children = found->children;
  for (HWND child : children) {
    if (!liveWindow(child)) continue;
    if (!proc(child, lParam)) return false;
    if (!enumerate(child, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) noexcept try {
  if (!liveWindow(parent) || !proc) return 0;
  // The result is not used: a walk stopped by its callback still counts as success.
  enumerate(parent, proc, lParam);
  return 1;
} catch (...) {
  return failed("EnumChildWindows", 0);
}

int GetClassName(HWND handle, char* buffer, int size) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->windowClass) return 0;
  return copyText(found->windowClass->name, buffer, size);
} catch (...) {
  return failed("GetClassName", 0);
}

int GetDlgCtrlID(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  return found && !isTopLevelWindow(*found) ? found->id : 0;
} catch (...) {
  return failed("GetDlgCtrlID", 0);
}

HWND SetFocus(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->widget) return nullptr;
  // Read before setFocus, which may change the answer at once. A null result can therefore mean
  // failure or that no window had the focus.
  HWND previous = GetFocus();
  found->widget->setFocus(Qt::OtherFocusReason);
  return previous;
} catch (...) {
  return failed("SetFocus", static_cast<HWND>(nullptr));
}

HWND GetFocus(void) noexcept try {
  return qApp ? windowOfWidget(QApplication::focusWidget()) : nullptr;
} catch (...) {
  return failed("GetFocus", static_cast<HWND>(nullptr));
}

BOOL ShowWindow(HWND handle, int command) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->frame) return 0;
  BOOL wasVisible = (found->style & WS_VISIBLE) ? 1 : 0;
  bool show = command != SW_HIDE;
  // Compares with the style bit and not with what Qt shows, so a child shown inside a hidden
  // parent already counts as visible and gets no second WM_SHOWWINDOW.
  if (show == static_cast<bool>(wasVisible)) return wasVisible;
  SendMessage(handle, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!(found = liveWindow(handle))) return wasVisible;
  if (show) {
    // Makes the first paint after showing erase the background, since nothing of the window is on
    // the screen yet.
    found->eraseAsked = true;
    found->style |= WS_VISIBLE;
  } else {
    found->style &= ~WS_VISIBLE;
  }
  found->frame->setVisible(show);
  return wasVisible;
} catch (...) {
  return failed("ShowWindow", 0);
}

BOOL IsWindowVisible(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  // Asks Qt, for which a widget is visible only when its ancestors are too. A child with
  // WS_VISIBLE in a hidden parent gives 0.
  return found && found->frame && found->frame->isVisible() ? 1 : 0;
} catch (...) {
  return failed("IsWindowVisible", 0);
}

BOOL EnableWindow(HWND handle, BOOL enable) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->frame) return 0;
  // The result tells whether the window was disabled before. Disabling an enabled one returns 0,
  // and doing so again returns 1 without sending WM_ENABLE.
  BOOL wasDisabled = found->frame->isEnabled() ? 0 : 1;
  if (static_cast<bool>(enable) == static_cast<bool>(!wasDisabled)) return wasDisabled;
  found->frame->setEnabled(enable != 0);
  if (enable)
    found->style &= ~WS_DISABLED;
  else
    found->style |= WS_DISABLED;
  SendMessage(handle, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
} catch (...) {
  return failed("EnableWindow", 0);
}

BOOL IsWindowEnabled(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  return found && found->frame && found->frame->isEnabled() ? 1 : 0;
} catch (...) {
  return failed("IsWindowEnabled", 0);
}

BOOL GetWindowRect(HWND handle, RECT* rect) noexcept try {
  // The lookup is anyWindow because the desktop is a valid argument here, though it has no widget
  // to measure.
  Window* found = anyWindow(handle);
  if (!found || !rect) return 0;
  if (found->desktop) {
    *rect = toRect(screenGeometry());
    return 1;
  }
  if (!found->frame) return 0;
  if (isTopLevelWindow(*found)) {
    *rect = toRect(windowRectOf(*found->frame));
  } else {
    QPoint origin = found->widget->mapToGlobal(QPoint(0, 0));
    *rect = toRect(QRect(origin, found->widget->size()));
  }
  return 1;
} catch (...) {
  return failed("GetWindowRect", 0);
}

BOOL GetClientRect(HWND handle, RECT* rect) noexcept try {
  Window* found = anyWindow(handle);
  if (!found || !rect) return 0;
  if (found->desktop) {
    QRect screen = screenGeometry();
    *rect = RECT{0, 0, screen.width(), screen.height()};
    return 1;
  }
  if (!found->widget) return 0;
  *rect = RECT{0, 0, found->widget->width(), found->widget->height()};
  return 1;
} catch (...) {
  return failed("GetClientRect", 0);
}

BOOL ClientToScreen(HWND handle, POINT* point) noexcept try {
  QWidget* client = clientOf(handle);
  if (!client || !point) return 0;
  QPoint mapped = client->mapToGlobal(QPoint(point->x, point->y));
  *point = POINT{mapped.x(), mapped.y()};
  return 1;
} catch (...) {
  return failed("ClientToScreen", 0);
}

BOOL ScreenToClient(HWND handle, POINT* point) noexcept try {
  QWidget* client = clientOf(handle);
  if (!client || !point) return 0;
  QPoint mapped = client->mapFromGlobal(QPoint(point->x, point->y));
  *point = POINT{mapped.x(), mapped.y()};
  return 1;
} catch (...) {
  return failed("ScreenToClient", 0);
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) noexcept try {
  Window* found = liveWindow(handle);
  if (!found || !found->frame) return 0;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (isTopLevelWindow(*found)) {
    QWidget* frame = found->frame;
    // The caller's size includes the frame while resize() takes it without. With margins of 2
    // across and 31 down, a request for 300 by 200 resizes to 298 by 169, but to no less than 1 by
    // 1.
    QSize margins = windowRectOf(*frame).size() - frame->size();
    frame->move(x, y);
    frame->resize(std::max(width - margins.width(), 1), std::max(height - margins.height(), 1));
  } else {
    found->widget->setGeometry(x, y, width, height);
  }
  if (repaint) InvalidateRect(handle, nullptr, 1);
  return 1;
} catch (...) {
  return failed("MoveWindow", 0);
}

HWND GetDesktopWindow(void) noexcept try {
  // The desktop record is made on first use, with no class, procedure or widget; the geometry
  // calls answer for it from the screen.
  if (!anyWindow(state().desktop)) {
    auto desktop = std::make_unique<Window>();
    desktop->desktop = true;
    HWND handle = state().windows.add<HWND>(std::move(desktop));
    state().windows.find(handle)->handle = handle;
    state().desktop = handle;
  }
  return state().desktop;
} catch (...) {
  return failed("GetDesktopWindow", static_cast<HWND>(nullptr));
}

HWND SetCapture(HWND handle) noexcept try {
  Window* found = liveWindow(handle);
  if (!found) return nullptr;
  HWND previous = liveWindow(state().capture) ? state().capture : nullptr;
  // Set before the message goes out, so that the old holder already sees the new one through
  // GetCapture. Capturing again for the same window sends nothing.
  state().capture = handle;
  if (previous && previous != handle)
    SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
  return previous;
} catch (...) {
  return failed("SetCapture", static_cast<HWND>(nullptr));
}

BOOL ReleaseCapture(void) noexcept try {
  HWND holder = liveWindow(state().capture) ? state().capture : nullptr;
  // Cleared before the message, so a procedure that calls ReleaseCapture from WM_CAPTURECHANGED
  // gets 0 and the calls do not recurse.
  state().capture = nullptr;
  if (!holder) return 0;
  SendMessage(holder, WM_CAPTURECHANGED, 0, 0);
  return 1;
} catch (...) {
  return failed("ReleaseCapture", 0);
}

HWND GetCapture(void) noexcept try {
  return liveWindow(state().capture) ? state().capture : nullptr;
} catch (...) {
  return failed("GetCapture", static_cast<HWND>(nullptr));
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) noexcept try {
  static int arrow;  // the one cursor: its address is its handle
  // The name is compared as a pointer value, not as text, so a string that spells a cursor's name
  // does not match.
  return !instance && name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrow) : nullptr;
} catch (...) {
  return failed("LoadCursor", static_cast<HCURSOR>(nullptr));
}

}  // extern "C"
