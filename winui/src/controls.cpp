// The built-in control classes "Button", "Edit" and "Static" on Qt widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "objects.h"
#include "widgets.h"

namespace winui {
namespace {

// Builds the Qt widgets behind the three built-in classes and answers the window messages sent to
// them. Class name and style give a ControlKind, createControlWidget turns that kind into a
// widget, and controlProc translates text, font, limit and check messages into calls on it. In the
// other direction, Qt signals and focus events become notifications to the parent. Those handlers
// keep only the window handle and look the Window up again on each event, because it may be gone
// by then. Handle, kind, style and text must be filled in before the widget is made.
const char* const kBuiltInNames[] = {"Button", "Edit", "Static"};

// Check boxes and radio buttons take a click anywhere in their rectangle, not only on the
// indicator and the text.
template <typename Base>
class WholeRectButton : public Base {
 public:
  using Base::Base;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// The user may not make the text longer than the limit; a longer text set by the program stays
// and may still be shortened. The limit counts the bytes of the text as the program reads it
// (UTF-8), so that a limited text always fits the buffer the limit was chosen for.
class TextLimit : public QValidator {
 public:
  TextLimit(HWND handle, QLineEdit* edit) : QValidator(edit), handle_(handle) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { accepted_ = text.toUtf8().size(); });
  }
  State validate(QString& input, int&) const override {
    Window* found = liveWindow(handle_);
    if (!found) return Acceptable;
    const qsizetype bytes = input.toUtf8().size();
    // With a limit of 10 and a program-set text of 15 bytes, accepted_ is 15: deleting down to 14
    // passes, typing up to 16 is refused. A character outside ASCII counts as two to four bytes,
    // so it can be refused where a plain letter would still fit.
    bool tooLong = bytes > found->textLimit && bytes > accepted_;
    return tooLong ? Invalid : Acceptable;
  }

 private:
  HWND handle_;
  // Taken at the last textChanged. Validation runs before that signal, so validate() still sees
  // the size of the text about to be replaced.
  qsizetype accepted_ = 0;
};

// A group box drawn as on Windows: an etched frame whose top line runs through the middle of the
// title, which sits near the left end of it.
class GroupFrame : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFontMetrics metrics(font());
    int top = metrics.height() / 2;
    // The two pixels at the right and bottom leave room for the extra pixel drawRect adds and for
    // the light copy shifted by one. In a 100 pixel wide box the dark frame spans columns 0 to 98
    // and the light one 1 to 99.
    QRect frame = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    if (text().isEmpty()) return;
    QRect title(8, 0, metrics.horizontalAdvance(text()) + 4, metrics.height());
    // Wipes the piece of the top line behind the title, so it has to come after both frames and
    // before the text.
    painter.fillRect(title, palette().window());
    painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
    painter.drawText(title, Qt::AlignCenter, text());
  }
};

// Edit focus notifications.
class EditFocusWatcher : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      DispatchScope scope;
      if (Window* found = liveWindow(windowOfWidget(static_cast<QWidget*>(object))))
        notifyParent(*found, event->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS);
    }
    // The event is only observed; returning true would keep the edit from handling its own focus
    // change.
    return false;
  }
};

EditFocusWatcher& editFocusWatcher() {
  // One watcher serves all edits, since it holds no state and finds the window from the object of
  // the event. It is never deleted, so no edit can outlive it.
  static auto* watcher = new EditFocusWatcher();
  return *watcher;
}

bool startsGroup(HWND handle) {
  Window* found = liveWindow(handle);
  return found && (found->style & WS_GROUP);
}

// An automatic radio button checks itself and unchecks the other radio buttons of its group: the
// siblings from the nearest WS_GROUP control at or before it to the next WS_GROUP control.
void checkInGroup(Window& clicked) {
  Window* parent = liveWindow(clicked.parent);
  if (!parent) return;
  const auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), clicked.handle);
  if (at == siblings.end()) return;
  // For the children Label, R1 (WS_GROUP), R2, R3, OK (WS_GROUP) and a click on R2, first walks
  // back to R1 and last stops at OK, so R1 to R3 are updated. Without a WS_GROUP control the range
  // runs to the ends of the child list.
  auto first = at;
  while (first != siblings.begin() && !startsGroup(*first)) --first;
  // Starts behind the clicked button, because a clicked button that carries WS_GROUP itself would
  // otherwise end its own group at once.
  auto last = at + 1;
  while (last != siblings.end() && !startsGroup(*last)) ++last;
  for (auto it = first; it != last; ++it) {
    Window* sibling = liveWindow(*it);
    if (sibling && sibling->kind == ControlKind::RadioButton)
      SendMessage(*it, BM_SETCHECK, *it == clicked.handle ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void onButtonClicked(HWND handle) {
  DispatchScope scope;
  Window* found = liveWindow(handle);
  if (!found) return;
  auto* button = static_cast<QAbstractButton*>(found->widget.data());
  // Qt has already toggled the button when clicked arrives. BS_AUTOCHECKBOX keeps that toggle, the
  // manual types have it reversed, and an automatic radio button is set again, so a second click
  // on a checked one does not leave it unchecked.
  UINT type = found->style & BS_TYPEMASK;
  if (type == BS_AUTORADIOBUTTON) {
    checkInGroup(*found);
  } else if (type == BS_CHECKBOX || type == BS_RADIOBUTTON) {
    button->setChecked(!button->isChecked());  // the program checks these itself
  }
  // Comes last because the program may destroy the control while handling the notification; found
  // must not be used after it.
  notifyParent(*found, BN_CLICKED);
}

QWidget* makeButton(Window& w, QWidget* parent) {
  HWND handle = w.handle;
  QAbstractButton* button = nullptr;
  switch (w.kind) {
    case ControlKind::PushButton: {
      auto* push = new QPushButton(parent);
      push->setDefault((w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      // With auto-default on, a Qt dialog button can become the default by taking the focus; here
      // BS_DEFPUSHBUTTON alone decides.
      push->setAutoDefault(false);
      button = push;
      break;
    }
    case ControlKind::CheckBox:
      button = new WholeRectButton<QCheckBox>(parent);
      break;
    case ControlKind::RadioButton: {
      auto* radio = new WholeRectButton<QRadioButton>(parent);
      radio->setAutoExclusive(false);  // groups follow WS_GROUP, not the Qt parent
      button = radio;
      break;
    }
    default: {
      auto* group = new GroupFrame(parent);
      group->setText(fromText(w.text.c_str()));
      // The box covers the controls placed inside its rectangle, so it must let mouse events
      // through. It returns early because a label has no clicked signal to connect.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
  }
  button->setText(fromText(w.text.c_str()));
  QObject::connect(button, &QAbstractButton::clicked, [handle] { onButtonClicked(handle); });
  return button;
}

QWidget* makeEdit(Window& w, QWidget* parent) {
  HWND handle = w.handle;
  auto* edit = new QLineEdit(parent);
  edit->setFrame(w.style & WS_BORDER || w.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  edit->setReadOnly(w.style & ES_READONLY);
  if (w.style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (w.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Set before textChanged is connected below, so the initial text sends no EN_CHANGE to a parent
  // that may still be setting up.
  edit->setText(fromText(w.text.c_str()));
  edit->setValidator(new TextLimit(handle, edit));
  edit->installEventFilter(&editFocusWatcher());
  QObject::connect(edit, &QLineEdit::textChanged, [handle] {
    DispatchScope scope;
    if (Window* found = liveWindow(handle)) notifyParent(*found, EN_CHANGE);
  });
  return edit;
}

QWidget* makeStatic(Window& w, QWidget* parent) {
  if (w.kind == ControlKind::Frame) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
  }
  auto* label = new QLabel(fromText(w.text.c_str()), parent);
  UINT align = w.style & SS_TYPEMASK;
  Qt::Alignment horizontal = align == SS_CENTER  ? Qt::AlignHCenter
                             : align == SS_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  if (w.style & SS_SUNKEN || w.exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Replaces the top alignment set above: text in a sunken label is centred vertically.
    label->setAlignment(horizontal | Qt::AlignVCenter);
  }
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// The widget's type picks the setter. A group box is a QLabel here and takes the last branch; an
// etched frame matches none and keeps its text only in w.text. Null counts as empty text. For an
// edit, a text that differs from the present one also triggers EN_CHANGE.
void setControlText(Window& w, const char* text) {
  w.text = text ? text : "";
  QString value = fromText(w.text.c_str());
  if (auto* edit = qobject_cast<QLineEdit*>(w.widget))
    edit->setText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(w.widget))
    button->setText(value);
  else if (auto* label = qobject_cast<QLabel*>(w.widget))
    label->setText(value);
}

std::string controlText(const Window& w) {
  // Typing changes only the widget, so w.text may be out of date for an edit. Other controls
  // cannot be edited by the user.
  if (auto* edit = qobject_cast<QLineEdit*>(w.widget)) return edit->text().toStdString();
  return w.text;
}

}  // namespace

bool isBuiltInClassName(const std::string& folded) {
  return builtInClass(folded) != nullptr;
}

// The classes are made on the first call and kept for the life of the process, so the returned
// pointers stay valid. The argument must already be in lower case, as it is compared with the
// folded name.
WindowClass* builtInClass(const std::string& folded) {
  static std::vector<std::unique_ptr<WindowClass>>* classes = [] {
    auto* made = new std::vector<std::unique_ptr<WindowClass>>();
    for (const char* name : kBuiltInNames) {
      auto builtIn = std::make_unique<WindowClass>();
      builtIn->name = name;
      builtIn->builtIn = true;
      builtIn->record.lpfnWndProc = controlProc;
      builtIn->record.hCursor = LoadCursor(nullptr, IDC_ARROW);
      made->push_back(std::move(builtIn));
    }
    return made;
  }();
  for (auto& builtIn : *classes)
    if (foldCase(builtIn->name.c_str()) == folded) return builtIn.get();
  return nullptr;
}

// The name is tested first because the same low style bits mean different things for each class.
// Any name other than "edit" and "static" is taken as a button, so the caller has to check the
// name beforehand.
ControlKind controlKind(const std::string& folded, DWORD style) {
  if (folded == "edit") return ControlKind::Edit;
  if (folded == "static")
    return (style & SS_TYPEMASK) == SS_ETCHEDFRAME ? ControlKind::Frame : ControlKind::Label;
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      return ControlKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return ControlKind::RadioButton;
    case BS_GROUPBOX:
      return ControlKind::GroupBox;
    default:
      return ControlKind::PushButton;
  }
}

QWidget* createControlWidget(Window& w, QWidget* parent) {
  QWidget* widget = w.kind == ControlKind::Edit ? makeEdit(w, parent)
                    : (w.kind == ControlKind::Label || w.kind == ControlKind::Frame)
                        ? makeStatic(w, parent)
                        : makeButton(w, parent);
  widget->setProperty("winuiWindow", QVariant::fromValue(reinterpret_cast<quintptr>(w.handle)));
  // Qt puts a new child on top of its siblings. Moving boxes to the bottom keeps one created late
  // from painting over the controls it surrounds.
  if (w.kind == ControlKind::GroupBox || w.kind == ControlKind::Frame) widget->lower();
  return widget;
}

LRESULT controlProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* found = liveWindow(handle);
  // The widget pointer becomes null when Qt deletes the widget, which can happen while the handle
  // is still in the table.
  if (!found || !found->widget) return 0;
  Window& w = *found;
  auto* button = qobject_cast<QAbstractButton*>(w.widget);
  switch (message) {
    case WM_SETTEXT:
      setControlText(w, reinterpret_cast<const char*>(lParam));
      return 1;
    case WM_GETTEXT:
      return copyText(controlText(w), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      // Counts UTF-8 bytes without the NUL, the same measure TextLimit uses.
      return static_cast<LRESULT>(controlText(w).size());
    case WM_SETFONT:
      w.font = reinterpret_cast<HFONT>(wParam);
      w.widget->setFont(fontFor(w.font));
      if (lParam) w.widget->update();
      return 0;
    case EM_LIMITTEXT:
      if (w.kind != ControlKind::Edit) return 0;
      // The clamp happens before the cast, so a request of 0xFFFFFFFF becomes 0x7FFFFFFE and not a
      // negative int. Zero asks for the largest limit. Text already in the edit is not cut.
      w.textLimit =
          wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
      return 0;
    case EM_GETLIMITTEXT:
      return w.kind == ControlKind::Edit ? w.textLimit : 0;
    case BM_GETCHECK:
      return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (button && (w.kind == ControlKind::CheckBox || w.kind == ControlKind::RadioButton)) {
        button->setCheckable(true);
        // setChecked does not emit clicked, so a check set by the program sends no BN_CLICKED and
        // cannot re-enter onButtonClicked. Any value other than BST_CHECKED unchecks.
        button->setChecked(wParam == BST_CHECKED);
      }
      return 0;
    case BM_CLICK:
      // Unlike BM_SETCHECK this emits clicked and so runs the whole path of a user's click,
      // notification included. Qt ignores it on a disabled button.
      if (button) button->click();
      return 0;
    default:
      return DefWindowProc(handle, message, wParam, lParam);
  }
}

}  // namespace winui
