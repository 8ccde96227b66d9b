// The host's main window, worksheet and module windows.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <cstring>

#include "bitmaps.h"
#include "winui/qt.h"

namespace daqhost {
namespace {

// Builds the host's main window on a Win32-style window layer over Qt and turns menu, mouse and
// plug-in messages into calls on Host. The window procedures are static, so they find their object
// through this pointer, which the constructor sets before it creates a window and the destructor
// clears last. Host holds the modules; its onModulesChanged callback leads to syncModuleWindows,
// which creates missing module windows and repaints. Painting reads positions, inputs and
// selection from the host each time, so a change needs only an invalidated window to show.
MainWindow* currentWindow = nullptr;

// The fixed size of a module window. The text rows in paintModule have fixed offsets that end at
// 78 of the 80 pixels of height, so a smaller height would cut them off.
const int kModuleWidth = 96;
const int kModuleHeight = 80;
// The size of the module classes' small bitmaps, as plug-ins draw them.
const QSize kToolBarIconSize(24, 24);

// A flat table of nested menus: MF_POPUP opens a submenu and MF_END marks the last entry of a
// level. "Help" carries both, as the last entry of the menu bar. An entry added at the end of a
// menu must take over its MF_END.
const WINUI_MENUITEM kHostMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, kFileNew, "&New"},
    {0, kFileOpen, "&Open..."},
    {0, kFileSave, "&Save"},
    {0, kFileSaveAs, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {0, kFileLoadPlugin, "&Load Plug-in..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kFileExit, "E&xit"},
    {MF_POPUP, 0, "&Module"},
    {0, kModuleInsertSource, "Insert &Signal Source"},
    {0, kModuleSetup, "Set &Up..."},
    {0, kModuleApply, "&Apply"},
    {0, kModuleConnect, "&Connect Input..."},
    {MF_END, kModuleDelete, "&Delete"},
    {MF_POPUP, 0, "&Worksheet"},
    {0, kSheetNextModule, "Select &Next Module"},
    {MF_END, kSheetArrange, "&Arrange Modules"},
    {MF_POPUP, 0, "&Experiment"},
    {0, kExperimentStart, "&Start"},
    {MF_END, kExperimentStop, "S&top"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, kHelpAbout, "&About daq-host"},
};

const WINUI_RESOURCE kResources[] = {WINUI_MENU_RESOURCE("HOST_MENU", kHostMenu)};
WINUI_RESOURCES(kResources)

HINSTANCE hostInstance() {
  // The address of static data in the host's own binary serves to find the instance, so the host
  // needs no instance handle from its start-up.
  return WinuiInstanceFromAddress(kResources);
}

void registerClass(const char* name, WNDPROC proc, UINT style, COLORREF background) {
  WNDCLASS windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = hostInstance();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Each class gets a brush of its own, which unregisterClass later reads back from the class and
  // deletes.
  windowClass.hbrBackground = CreateSolidBrush(background);
  windowClass.lpszClassName = name;
  RegisterClass(&windowClass);
}

void unregisterClass(const char* name) {
  WNDCLASS windowClass{};
  // The class record has to be read before the class goes, since it holds the only copy of the
  // brush handle. A name that isn't registered is skipped.
  if (GetClassInfo(hostInstance(), name, &windowClass)) {
    UnregisterClass(name, hostInstance());
    DeleteObject(windowClass.hbrBackground);
  }
}

QColor colorOf(COLORREF color) {
  // A COLORREF holds red in its low byte, then green, then blue: RGB(0, 140, 0) is 0x008C00, and
  // shifting by 8 gives back green 140.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The copy messages 1031 (the last change to the other channels) and 1032 (the whole channel
// setting), which nothing in a plug-in's set-up dialog sends itself: every modal dialog of a
// plug-in gets a "Channels" menu with both, and F7 and F8 send them as well.
constexpr UINT kCopyLastChange = 1031;
constexpr UINT kCopyChannelSetting = 1032;

// Recognizes a dialog by "#32770", the window class name of standard Windows dialogs. The name
// needs 8 bytes at most, and a longer class name cut to the buffer can't compare equal.
bool isModalDialog(HWND window) {
  char name[16] = "";
  return window && GetClassName(window, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

void sendCopy(HWND dialog, UINT message) {
  // The menu actions keep the handle by value, so the dialog may be gone when one fires.
  // SendMessage returns only after the dialog has handled the message.
  if (IsWindow(dialog)) SendMessage(dialog, message, 0, 0);
}

// The menu bar goes above the dialog's client area, which keeps its size.
void addCopyMenu(QMainWindow* frame, HWND dialog) {
  // The event filter comes here at each show or change of window id; the property on the frame
  // keeps it to one menu for each dialog.
  if (frame->property("daqhostCopyMenu").toBool()) return;
  frame->setProperty("daqhostCopyMenu", true);
  QMenu* menu = frame->menuBar()->addMenu(QStringLiteral("&Channels"));
  // The text after the tab is only displayed beside the entry. The key itself is handled in
  // DialogCopyCommands, so a change of key must be made in both places.
  QObject::connect(menu->addAction(QStringLiteral("Copy &Last Change to Other Channels\tF7")),
                   &QAction::triggered, [dialog] { sendCopy(dialog, kCopyLastChange); });
  QObject::connect(menu->addAction(QStringLiteral("Copy Whole &Channel Setting\tF8")),
                   &QAction::triggered, [dialog] { sendCopy(dialog, kCopyChannelSetting); });
  frame->menuBar()->show();
  // A frame 300 pixels high with a menu bar of 22 becomes 322 high.
  frame->resize(frame->width(), frame->height() + frame->menuBar()->sizeHint().height());
  frame->layout()->activate();
}

// Installed on the application object, so it sees the events of every widget and must return false
// for those it doesn't handle, or they would never arrive.
class DialogCopyCommands : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The menu comes with the dialog's platform window, which the window layer makes before
    // WM_INITDIALOG: the dialog has its final size by the time its procedure places it.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
      // Null for widgets that aren't main windows, such as buttons; these then fail the dialog
      // test and pass through untouched.
      auto* frame = qobject_cast<QMainWindow*>(object);
      HWND dialog = frame ? winui::qt::windowOf(frame) : nullptr;
      if (isModalDialog(dialog)) addCopyMenu(frame, dialog);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_F7 && key != Qt::Key_F8) return false;
    // The key goes to the active modal window whichever of its controls has the focus. Where that
    // is no dialog, the key press passes on as usual.
    HWND dialog = winui::qt::windowOf(QApplication::activeModalWidget());
    if (!isModalDialog(dialog)) return false;
    sendCopy(dialog, key == Qt::Key_F7 ? kCopyLastChange : kCopyChannelSetting);
    // Swallows the key press, so that the focused control doesn't act on it too.
    return true;
  }
};

// Asks where to save a host document; a name typed without an extension gets ".dqh", so that
// File > Open, which lists host documents, finds it again.
QString askSavePath(QWidget* parent, const QString& path) {
  QFileDialog dialog(parent, QStringLiteral("Save"), path,
                     QStringLiteral("Host documents (*.dqh)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("dqh"));
  // An empty string means that the user cancelled; command() then saves nothing.
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace

MainWindow::MainWindow(Host& host) : host_(host) {
  // Set before any window is created, because frameProc can receive messages while CreateWindowEx
  // is still running.
  currentWindow = this;
  registerClass("DaqHostFrame", frameProc, 0, RGB(212, 208, 200));
  registerClass("DaqHostSheet", sheetProc, 0, RGB(236, 240, 246));
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK: without it the second click would arrive as another
  // button press and set-up would not open.
  registerClass("DaqHostModule", moduleProc, CS_DBLCLKS, RGB(250, 250, 250));
  HostVariables& v = host_.variables();
  v.instance = hostInstance();
  v.mainMenu = LoadMenu(hostInstance(), "HOST_MENU");
  makeButtonBitmaps(v);
  frame_ = CreateWindowEx(0, "DaqHostFrame", "daq-host", WS_OVERLAPPEDWINDOW, 40, 40, 860, 560,
                          nullptr, v.mainMenu, hostInstance(), nullptr);
  host_.setWindow(frame_);
  RECT client;
  GetClientRect(frame_, &client);
  sheet_ =
      CreateWindowEx(0, "DaqHostSheet", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                     client.bottom, frame_, reinterpret_cast<HMENU>(1), hostInstance(), nullptr);
  v.desk = sheet_;
  auto* qtFrame = qobject_cast<QMainWindow*>(winui::qt::frameWidget(frame_));
  auto* bar = qtFrame->addToolBar(QStringLiteral("Modules"));
  // rebuildToolBar finds the bar by this object name, so the two must stay the same.
  bar->setObjectName(QStringLiteral("modules"));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setIconSize(kToolBarIconSize);
  qtFrame->statusBar()->showMessage(QStringLiteral("Ready"));
  // One filter serves the whole program: the static makes it once, and installing the same object
  // again doesn't make it run twice.
  static DialogCopyCommands* copyCommands = new DialogCopyCommands();
  qApp->installEventFilter(copyCommands);
  // Connected only now that the frame, the worksheet and the tool bar exist, since
  // syncModuleWindows uses all three.
  host_.onModulesChanged = [this] { syncModuleWindows(); };
  rebuildToolBar();
}

MainWindow::~MainWindow() {
  // The order matters: without the callback, clearing the modules can't call back into a window
  // that is being taken down. The modules go while their windows still exist, then the frame goes
  // with its child windows.
  host_.onModulesChanged = nullptr;
  host_.clearModules();
  DestroyWindow(frame_);
  HostVariables& v = host_.variables();
  deleteButtonBitmaps(v);
  v.mainMenu = nullptr;  // destroyed with the frame's menu bar below
  // Comes after DestroyWindow because a class can't be unregistered while windows of it exist.
  for (const char* name : {"DaqHostFrame", "DaqHostSheet", "DaqHostModule"}) unregisterClass(name);
  // Another MainWindow may have become the current one since; its pointer must stay.
  if (currentWindow == this) currentWindow = nullptr;
}

MainWindow* MainWindow::current() {
  return currentWindow;
}

void MainWindow::show() {
  ShowWindow(frame_, SW_SHOW);
}

QImage MainWindow::grab() const {
  // Renders the widget with its children into a picture, so windows that cover it on the screen
  // don't show.
  return winui::qt::frameWidget(frame_)->grab().toImage();
}

void MainWindow::showStatus(const QString& text) {
  // Kept as well as shown: command() puts this text into its warning box after a failed open or
  // save.
  status_ = text;
  if (auto* qtFrame = qobject_cast<QMainWindow*>(winui::qt::frameWidget(frame_)))
    qtFrame->statusBar()->showMessage(text);
}

Module* MainWindow::moduleOfWindow(HWND window) const {
  for (auto& module : host_.modules())
    if (module->record.window == window) return module.get();
  // Null also for a module window still being created, as its handle is stored only when
  // CreateWindowEx returns.
  return nullptr;
}

// Every module has a window on the worksheet; the tool bar offers every class.
void MainWindow::syncModuleWindows() {
  if (!IsWindow(sheet_)) return;
  for (auto& module : host_.modules()) {
    // Modules that have a window keep it, so calling this again creates windows only for the new
    // ones.
    if (IsWindow(module->record.window)) continue;
    module->record.window = CreateWindowEx(
        0, "DaqHostModule", module->record.name, WS_CHILD | WS_VISIBLE, module->position.x(),
        module->position.y(), kModuleWidth, kModuleHeight, sheet_,
        reinterpret_cast<HMENU>(uintptr_t(1000 + host_.modules().size())), hostInstance(), nullptr);
  }
  // Repaints all of them, since a change may concern a name, a channel count or the selection.
  for (auto& module : host_.modules()) InvalidateRect(module->record.window, nullptr, 1);
  InvalidateRect(sheet_, nullptr, 1);
  // Classes are compared by number, which spares the tool bar a rebuild at each change of modules.
  if (shownClasses_ != host_.classes().size()) rebuildToolBar();
}

void MainWindow::rebuildToolBar() {
  auto* qtFrame = qobject_cast<QMainWindow*>(winui::qt::frameWidget(frame_));
  auto* bar = qtFrame ? qtFrame->findChild<QToolBar*>(QStringLiteral("modules")) : nullptr;
  if (!bar) return;
  bar->clear();
  for (auto& moduleClass : host_.classes()) {
    // A class that isn't offered gets no button but still counts in shownClasses_, which is
    // compared with the full number of classes.
    if (!host_.classOffered(moduleClass.get())) continue;
    // The host's own signal source has a drawn picture; other classes bring their small bitmap. A
    // null image leaves the button with its text alone.
    QImage icon = moduleClass.get() == host_.signalSourceClass()
                      ? signalSourcePicture(kToolBarIconSize)
                      : winui::qt::bitmapImage(moduleClass->record.smallBitmap);
    const char* title =
        moduleClass->record.longName ? moduleClass->record.longName : moduleClass->name.c_str();
    QAction* action = bar->addAction(QString::fromUtf8(title));
    if (!icon.isNull()) action->setIcon(QIcon(QPixmap::fromImage(icon)));
    action->setToolTip(QStringLiteral("Insert a module of class %1")
                           .arg(QString::fromStdString(moduleClass->name)));
    // The button keeps this plain pointer, so the class object has to live as long as the button
    // does.
    ModuleClass* target = moduleClass.get();
    QObject::connect(action, &QAction::triggered, [this, target] { insertModule(target); });
  }
  shownClasses_ = host_.classes().size();
  // The frame makes room for the new buttons now, labels and all, not at some later layout.
  qtFrame->layout()->activate();
}

Module* MainWindow::insertModule(ModuleClass* moduleClass) {
  int n = static_cast<int>(host_.modules().size());
  // Fills rows of six, 136 pixels apart across and 120 down. The eighth module has n = 7, so
  // column 1 and row 1, and lands at (160, 144).
  QPoint position(24 + (n % 6) * (kModuleWidth + 40), 24 + (n / 6) * (kModuleHeight + 40));
  Module* module = host_.insertModule(moduleClass, position);
  if (module) showStatus(QStringLiteral("Inserted %1").arg(QString::fromUtf8(module->record.name)));
  return module;
}

QString MainWindow::openDocument(const QString& path) {
  // An empty error text means success. The remembered path changes only then, so after a failed
  // open, Save still writes to the earlier document.
  QString error = host_.openDocument(path);
  if (error.isEmpty()) documentPath_ = path;
  showStatus(error.isEmpty() ? QStringLiteral("Opened %1").arg(path) : error);
  return error;
}

QString MainWindow::saveDocument(const QString& path) {
  QString error = host_.saveDocument(path);
  if (error.isEmpty()) documentPath_ = path;
  showStatus(error.isEmpty() ? QStringLiteral("Saved %1").arg(path) : error);
  return error;
}

void MainWindow::setUpModule(Module* module) {
  // Copied before the message goes out, because the module and its record may no longer exist when
  // it returns.
  const QString name = QString::fromUtf8(module->record.name);
  showStatus(QStringLiteral("Setting up %1").arg(name));
  host_.sendModuleMessage(module, DAQHOST_MODULE_SETUP);
  // The module may be gone with its set-up (a plug-in may delete it).
  showStatus(QStringLiteral("Set-up of %1 closed").arg(name));
}

// Returns null after telling the user to select a module, so a caller needs only the test of the
// result.
Module* MainWindow::selectedOrAsk() {
  Module* current = host_.currentModule();
  if (!current) showStatus(QStringLiteral("Select a module first: click it on the worksheet"));
  return current;
}

void MainWindow::connectCurrentModule() {
  Module* target = host_.currentModule();
  if (!target) return showStatus(QStringLiteral("Select the module whose input to connect"));
  int inputs = target->moduleClass->record.inputCount;
  // Looks for the first free input: with three inputs and only input 0 connected, the loop stops
  // at 1. Reaching inputCount means that all are taken.
  int input = 0;
  while (input < inputs && target->record.inputs[input]) ++input;
  if (input >= inputs) return showStatus(QStringLiteral("The module has no free input"));
  QStringList names;
  // Runs in step with names: the same index stands for the same module in both lists.
  std::vector<Module*> sources;
  for (auto& module : host_.modules())
    if (module.get() != target) {
      names << QString::fromUtf8(module->record.name);
      sources.push_back(module.get());
    }
  if (sources.empty()) return showStatus(QStringLiteral("There is no other module to connect"));
  bool ok = false;
  // The list isn't editable (the false argument), so the chosen text is one of names and indexOf
  // below finds it.
  QString chosen = QInputDialog::getItem(
      winui::qt::frameWidget(frame_), QStringLiteral("Connect Input"),
      QStringLiteral("Module for input %1:").arg(input), names, 0, false, &ok);
  if (!ok) return;
  Module* source = sources[static_cast<size_t>(names.indexOf(chosen))];
  bool accepted = host_.connectInput(target, input, source);
  showStatus(accepted ? QStringLiteral("Connected")
                      : QStringLiteral("The module refused the connection"));
}

// Carries out a menu or tool command and returns false only for a number that belongs neither to
// the menu nor to a module class.
bool MainWindow::command(int number) {
  QWidget* parent = winui::qt::frameWidget(frame_);
  Module* current = host_.currentModule();
  switch (number) {
    case kFileNew:
      host_.clearModules();
      documentPath_.clear();
      showStatus(QStringLiteral("New worksheet"));
      return true;
    case kFileOpen: {
      QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(),
                                                  QStringLiteral("Host documents (*.dqh)"));
      // openDocument has already put the error into status_, which the box then shows.
      if (!path.isEmpty() && !openDocument(path).isEmpty())
        QMessageBox::warning(parent, QStringLiteral("daq-host"), status_);
      return true;
    }
    case kFileSave:
    case kFileSaveAs: {
      QString path = documentPath_;
      // Save without a known path acts as Save As; otherwise it writes to the known path without
      // asking.
      if (number == kFileSaveAs || path.isEmpty()) path = askSavePath(parent, path);
      if (!path.isEmpty() && !saveDocument(path).isEmpty())
        QMessageBox::warning(parent, QStringLiteral("daq-host"), status_);
      return true;
    }
    case kFileLoadPlugin: {
      QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Load Plug-in"), QString(),
                                                  QStringLiteral("Plug-ins (*.so)"));
      if (path.isEmpty()) return true;
      QString error = host_.loadPlugin(path);
      showStatus(error.isEmpty() ? QStringLiteral("Loaded %1").arg(path) : error);
      if (!error.isEmpty()) QMessageBox::warning(parent, QStringLiteral("daq-host"), error);
      return true;
    }
    case kFileExit:
      // Posted rather than carried out here, so that the menu entry ends the program the same way
      // as the window's close button, through WM_CLOSE in frameProc.
      PostMessage(frame_, WM_CLOSE, 0, 0);
      return true;
    case kModuleInsertSource:
      insertModule(host_.signalSourceClass());
      return true;
    case kModuleSetup:
      if (selectedOrAsk()) setUpModule(current);
      return true;
    case kModuleApply:
      if (selectedOrAsk()) {
        // The module reports a failed apply itself (a plug-in opens its set-up again).
        showStatus(QStringLiteral("%1 was asked to apply its setting")
                       .arg(QString::fromUtf8(current->record.name)));
        host_.sendModuleMessage(current, DAQHOST_MODULE_APPLY);
      }
      return true;
    case kModuleConnect:
      connectCurrentModule();
      return true;
    case kModuleDelete:
      if (selectedOrAsk()) {
        // The name is read before deleteModule, after which current must not be used.
        showStatus(QStringLiteral("Deleted %1").arg(QString::fromUtf8(current->record.name)));
        host_.deleteModule(current);
      }
      return true;
    case kSheetNextModule: {
      const auto& modules = host_.modules();
      if (modules.empty()) return true;
      // With nothing selected the first module is taken. Otherwise the index goes round: of three
      // modules, the one after index 2 is (2 + 1) % 3 = 0.
      size_t next = 0;
      for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].get() == current) next = (i + 1) % modules.size();
      host_.selectModule(modules[next].get());
      return true;
    }
    case kSheetArrange: {
      int n = 0;
      for (auto& module : host_.modules()) {
        // The same grid as in insertModule, but numbered afresh in list order, so gaps left by
        // deleted modules close. The stored position must change with the window, as the
        // connection lines are drawn from it.
        module->position =
            QPoint(24 + (n % 6) * (kModuleWidth + 40), 24 + (n / 6) * (kModuleHeight + 40));
        MoveWindow(module->record.window, module->position.x(), module->position.y(), kModuleWidth,
                   kModuleHeight, 1);
        ++n;
      }
      InvalidateRect(sheet_, nullptr, 1);
      return true;
    }
    case kExperimentStart:
      host_.startExperiment();
      showStatus(QStringLiteral("Experiment running"));
      return true;
    case kExperimentStop:
      host_.stopExperiment();
      showStatus(QStringLiteral("Experiment stopped"));
      return true;
    case kHelpAbout:
      QMessageBox::about(parent, QStringLiteral("daq-host"),
                         QStringLiteral("daq-host: a data-acquisition host for plug-in modules.\n"
                                        "Double-click a module to set it up. In a set-up dialog, "
                                        "the Channels menu (or F7) copies the last change to the "
                                        "other channels and F8 the whole channel setting."));
      return true;
    default: {
      // Numbers outside the fixed menu may be commands of module classes; choosing one inserts a
      // module of that class.
      ModuleClass* moduleClass = host_.classByCommand(number);
      if (!moduleClass) return false;
      insertModule(moduleClass);
      return true;
    }
  }
}

LRESULT MainWindow::frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = currentWindow;
  if (!self) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    // Plug-ins look up names by sending these messages to the frame: lParam points to the name and
    // the message result carries the answer.
    case DAQHOST_MSG_VARIABLE:
      return self->host_.lookUpVariable(reinterpret_cast<const char*>(lParam));
    case DAQHOST_MSG_SERVICE:
      return self->host_.lookUpService(reinterpret_cast<const char*>(lParam));
    case WM_SIZE:
      // A size message can arrive while the frame is being created, before there is a worksheet to
      // fit into it. The new width and height are the low and high words of lParam.
      if (IsWindow(self->sheet_))
        MoveWindow(self->sheet_, 0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 1);
      return 0;
    case WM_COMMAND:
      self->command(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      // Only ends the event loop. The default handling would destroy the frame here, whereas this
      // leaves it to the destructor when main() returns.
      QApplication::quit();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void MainWindow::paintSheet(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint marks the window as painted, so it and EndPaint must run even when there is no
  // painter; otherwise WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  if (QPainter* painter = winui::qt::painter(dc)) {
    painter->setRenderHint(QPainter::Antialiasing);
    const HostPen& pen = host_.variables().pipePenGreen;
    painter->setPen(QPen(colorOf(pen.color), pen.width));
    for (auto& module : host_.modules()) {
      for (int n = 0; n < DAQHOST_MODULE_INPUTS; ++n) {
        // Null for an input without a source, which gets no line.
        Module* source = host_.moduleOf(module->record.inputs[n]);
        if (!source) continue;
        // From the middle of the source's right edge to the left edge of the target. A source at
        // (24, 24) starts its line at (120, 64); input 2 ends it 14 + 24 = 38 below the target's
        // top, the centre of the mark that paintModule draws.
        QPoint from = source->position + QPoint(kModuleWidth, kModuleHeight / 2);
        QPoint to = module->position + QPoint(0, 14 + 12 * n);
        painter->drawLine(from, to);
      }
    }
  }
  EndPaint(window, &ps);
}

void MainWindow::paintModule(HWND window) {
  Module* module = moduleOfWindow(window);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (module) {
    // The class bitmap, copied the way a plug-in draws its own bitmaps.
    HBITMAP bitmap = module->moduleClass->record.bitmap;
    BITMAP info{};
    // GetObject answers 0 when there is no usable bitmap, and the placeholder further down takes
    // over.
    if (GetObject(bitmap, sizeof info, &info)) {
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ previous = SelectObject(memory, bitmap);
      // Centred across the window: a bitmap 62 wide starts at (96 - 62) / 2 = 17, where the
      // placeholder starts too.
      BitBlt(dc, (kModuleWidth - info.bmWidth) / 2, 6, info.bmWidth, info.bmHeight, memory, 0, 0,
             SRCCOPY);
      // The class bitmap must be out of the memory context before that is deleted; the bitmap
      // belongs to the class and stays.
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
    if (QPainter* painter = winui::qt::painter(dc)) {
      bool selected = host_.currentModule() == module;
      painter->setPen(QPen(selected ? QColor(200, 0, 0) : QColor(90, 90, 90), selected ? 3 : 1));
      painter->setBrush(Qt::NoBrush);
      // The inset of one pixel leaves room for the selected pen, which is 3 wide and centred on
      // the line: the left edge covers columns 0 to 2.
      painter->drawRect(QRect(1, 1, kModuleWidth - 3, kModuleHeight - 3));
      if (!GetObject(bitmap, sizeof info, &info)) {
        painter->fillRect(QRect(17, 6, 62, 46), QColor(120, 160, 220));
        painter->drawText(QRect(17, 6, 62, 46), Qt::AlignCenter, QStringLiteral("~"));
      }
      painter->setPen(QColor(0, 0, 0));
      painter->drawText(QRect(2, 52, kModuleWidth - 4, 14), Qt::AlignCenter,
                        QString::fromUtf8(module->record.name));
      painter->setPen(QColor(80, 80, 80));
      painter->drawText(QRect(2, 65, kModuleWidth - 4, 13), Qt::AlignCenter,
                        QStringLiteral("%1 ch").arg(module->record.channelCount));
      // Marks of 6 pixels from 11 + 12 * n have their centre at 14 + 12 * n, where paintSheet ends
      // the lines. Change both together.
      for (int n = 0; n < module->moduleClass->record.inputCount; ++n)
        painter->fillRect(QRect(0, 11 + 12 * n, 4, 6), QColor(0, 120, 0));
      // One mark stands for the output side, however many outputs the class has, since all lines
      // leave from the same point.
      if (module->moduleClass->record.outputCount > 0)
        painter->fillRect(QRect(kModuleWidth - 4, kModuleHeight / 2 - 3, 4, 6), QColor(0, 0, 160));
    }
  }
  EndPaint(window, &ps);
}

LRESULT MainWindow::sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = currentWindow;
  if (self && message == WM_PAINT) {
    self->paintSheet(window);
    return 0;
  }
  // A press on the bare worksheet clears the selection. Presses on a module go to its own child
  // window and don't come here.
  if (self && message == WM_LBUTTONDOWN) self->host_.selectModule(nullptr);
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT MainWindow::moduleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = currentWindow;
  Module* module = self ? self->moduleOfWindow(window) : nullptr;
  if (!module) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->paintModule(window);
      return 0;
    case WM_LBUTTONDOWN:
      self->host_.selectModule(module);
      // The point inside the module at which it was grabbed; subtracting it while dragging keeps
      // that point under the pointer.
      self->dragOffset_ = QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      self->dragging_ = window;
      // With the capture, moves and the release still arrive here when the pointer leaves the
      // module.
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      // Both tests are needed: a move without a pressed button, or after another window took the
      // capture, must not drag.
      if (self->dragging_ == window && GetCapture() == window) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // lParam is relative to the module, which moves itself, so the point is converted to
        // worksheet coordinates. Grabbed at (10, 5) with the pointer now at (110, 65), the module
        // goes to (100, 60); results below 0 become 0.
        ClientToScreen(window, &at);
        ScreenToClient(self->sheet_, &at);
        module->position = QPoint(std::max(0, int(at.x) - self->dragOffset_.x()),
                                  std::max(0, int(at.y) - self->dragOffset_.y()));
        MoveWindow(window, module->position.x(), module->position.y(), kModuleWidth, kModuleHeight,
                   0);
        // The whole worksheet is redrawn because the connection lines follow the module.
        InvalidateRect(self->sheet_, nullptr, 1);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      self->dragging_ = nullptr;
      return 0;
    case WM_LBUTTONDBLCLK:
      self->host_.selectModule(module);
      // The set-up may delete the module, so nothing may touch it after this call.
      self->setUpModule(module);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace daqhost
