/*
 * Runs the program's main window: an MDI area whose child frames each show one board document,
 * surrounded by menus, toolbar and status bar. Commands are actions kept in m_actions by command
 * number, and the menus, the toolbar and the key tables look them up there, so the actions must be
 * created first. Signals of the document manager create, activate and close the child frames.
 * Whenever the active child changes, OnActiveWindowChanged switches the enabled commands, menu
 * bar, keys and title together. Command handlers look up the active child only when they run, then
 * pass its document to the manager or print it on the shared printer.
 */
#include "main_frame.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSettings>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>
#include <optional>

#include "about_dialog.h"
#include "bellmor_child_frame.h"
#include "command_ids.h"
#include "command_strings.h"
#include "control_ids.h"
#include "lock_keys.h"
#include "profile_sync.h"
#include "program_icon.h"
#include "setting_page.h"

namespace bellmor::dunmore {
namespace {

using Keys = QList<QKeySequence>;

// The keys of an accelerator table, by command.
QHash<int, Keys> AcceleratorTable(int resource) {
  QHash<int, Keys> table = {
      {kFileNew, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {kFileOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {kFileSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {kFilePrint, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
      {kEditUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
      {kEditCut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {kEditCopy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
      {kEditPaste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
      {kHelp, {QKeySequence(Qt::Key_F1)}},
      {kContextHelp, {QKeySequence(Qt::SHIFT | Qt::Key_F1)}},
      {kNextPane, {QKeySequence(Qt::Key_F6)}},
      {kPrevPane, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
  };
  // The document table is the main table with changes, so a key added above works in both states
  // unless it is removed here.
  if (resource == kDocumentResource) {
    // In a board settings window F6 sets all couplings instead of moving to the next pane.
    table.remove(kNextPane);
    table.insert(kSameCoupling, {QKeySequence(Qt::Key_F6)});
    table.insert(kSameGain, {QKeySequence(Qt::Key_F3)});
    table.insert(kSameFilterType, {QKeySequence(Qt::Key_F4)});
    table.insert(kSameClockSource, {QKeySequence(Qt::Key_F5)});
    table.insert(kSameBypass, {QKeySequence(Qt::Key_F7)});
    table.insert(kClockCalibration, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)});
  }
  return table;
}

// Commands that need an active board settings window.
constexpr int kDocumentCommands[] = {
    kFileClose,      kFileSave,      kFileSaveAs,       kFilePrint,        kFilePrintDirect,
    kFilePrintPreview, kWindowNew,   kWindowArrange,    kWindowCascade,    kWindowTile,
    kSameBypass,     kSameCoupling,  kSameGain,         kSameFilterType,   kSameClockSource,
    kClockCalibration};

// Commands that nothing in the program handles, so they stay disabled.
constexpr int kUnhandledCommands[] = {kEditUndo, kEditCut, kEditCopy, kEditPaste, kNextPane,
                                      kPrevPane};

// "&1 /path/file.BMR"; an ampersand in the path is doubled so that the menu shows it.
QString RecentFileText(int index, const QString& path) {
  // Index 0 with /home/a&b.BMR gives "&1 /home/a&&b.BMR": the single ampersand makes 1 the
  // mnemonic, the doubled one shows as a plain character. The path is filled in last, because a
  // "%1" or "%2" inside it would otherwise be taken for a placeholder by the next arg().
  QString shown = QDir::toNativeSeparators(path);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

// Keeps the URLs that name local files, in their dropped order, and skips others such as web
// addresses. The result is empty for null data or when nothing is local, which both drag handlers
// take as nothing to open.
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

CMainFrame::CMainFrame(docview::DocumentManager& documents, const BoardAccess& access,
                       QPrinter& printer)
    : m_documents(documents), m_access(access), m_printer(printer), m_mdiArea(new QMdiArea(this)) {
  setWindowIcon(ProgramIcon());
  m_mdiArea->setViewMode(QMdiArea::SubWindowView);
  setCentralWidget(m_mdiArea);
  // The order matters: menus and toolbar fetch their actions from m_actions, which CreateActions
  // fills, and the final OnActiveWindowChanged needs both the actions and the finished menu lists.
  CreateActions();
  CreateMenus();
  CreateToolbar();
  CreateStatusBar();
  ConnectDocuments();
  setAcceptDrops(true);
  resize(1024, 720);
  // No window has been activated yet, so no signal would set the starting state. This direct call
  // gives the frame the main menu and keys, disables the document commands and sets the plain
  // title.
  OnActiveWindowChanged();
}

CMainFrame::~CMainFrame() {
  // The widget destructor beneath this class hides the window area after this class's members and
  // the frame's layout are gone (an event loop ended from outside leaves the board windows open
  // until then); the area's reports of its active window changing must not reach the frame then.
  disconnect(m_mdiArea, nullptr, this, nullptr);
}

// Creates an action without a handler and registers it under its command number; the caller
// connects one or leaves the action inert. The frame is the parent, so the action outlives any
// switch of menus. Its keys are not set here but by UseAcceleratorTable.
QAction* CMainFrame::AddAction(int command, const QString& text) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(command));
  action->setStatusTip(CommandPrompt(command));
  // A command without a tool tip of its own falls back to its menu text.
  action->setToolTip(CommandToolTip(command).isEmpty() ? text : CommandToolTip(command));
  action->setWhatsThis(CommandPrompt(command));
  m_actions.insert(command, action);
  addAction(action);  // its keys work whatever menu is on show
  return action;
}

void CMainFrame::CreateActions() {
  // The handler is connected to triggered(bool): one that takes a bool receives the new check
  // state, as the two View commands need, and one without parameters simply ignores it.
  const auto on = [this](int command, const QString& text, auto handler) {
    QAction* action = AddAction(command, text);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // The view is looked up when the command runs, not when it is connected, so one action serves
  // whichever board window is active at that moment. With none active the command does nothing.
  const auto onView = [this, on](int command, const QString& text, void (CBellmorView::*f)()) {
    on(command, text, [this, f] {
      if (CBellmorView* view = ActiveView()) (view->*f)();
    });
  };
  // Same late lookup for commands that work on the child frame; the handler gets a reference
  // because the null case has already been dropped.
  const auto onChild = [this, on](int command, const QString& text, auto handler) {
    on(command, text, [this, handler] {
      if (CBellmorChildFrame* child = ActiveChild()) handler(*child);
    });
  };

  on(kFileNew, QStringLiteral("&New\tCtrl+N"), [this] { m_documents.NewDocument(); });
  on(kFileOpen, QStringLiteral("&Open...\tCtrl+O"), [this] { m_documents.OpenWithDialog(); });
  // Close addresses the document, not just this window: a document may have several child frames,
  // and the DocumentClosing handler in ConnectDocuments closes each of them.
  onChild(kFileClose, QStringLiteral("&Close"),
          [this](CBellmorChildFrame& c) { m_documents.CloseDocument(c.Document()); });
  onChild(kFileSave, QStringLiteral("&Save\tCtrl+S"),
          [this](CBellmorChildFrame& c) { m_documents.Save(c.Document()); });
  onChild(kFileSaveAs, QStringLiteral("Save &As..."),
          [this](CBellmorChildFrame& c) { m_documents.SaveAs(c.Document()); });
  on(kFilePrintSetup, QStringLiteral("P&rint Setup..."), [this] { OnPrintSetup(); });
  on(kFilePrint, QStringLiteral("&Print...\tCtrl+P"), [this] { OnPrint(); });
  on(kFilePrintPreview, QStringLiteral("Print Pre&view"), [this] { OnPrintPreview(); });
  // Prints at once with whatever m_printer is currently set to, without the dialog that OnPrint
  // shows first.
  onChild(kFilePrintDirect, QStringLiteral("Print Direct"),
          [this](CBellmorChildFrame& c) { PrintDocument(c); });
  // Exit goes through close(), so closeEvent can still refuse when the documents cannot all be
  // closed.
  on(kAppExit, QStringLiteral("E&xit"), [this] { close(); });

  for (int command : {kEditUndo, kEditCut, kEditCopy, kEditPaste}) {
    static const QHash<int, QString> texts = {{kEditUndo, QStringLiteral("&Undo\tCtrl+Z")},
                                              {kEditCut, QStringLiteral("Cu&t\tCtrl+X")},
                                              {kEditCopy, QStringLiteral("&Copy\tCtrl+C")},
                                              {kEditPaste, QStringLiteral("&Paste\tCtrl+V")}};
    AddAction(command, texts.value(command));
  }
  AddAction(kNextPane, QStringLiteral("Next Pane"));
  AddAction(kPrevPane, QStringLiteral("Previous Pane"));
  // Each command in this list must have its action by now: value() returns a null pointer for an
  // unknown number, and the call would go through it.
  for (int command : kUnhandledCommands) m_actions.value(command)->setEnabled(false);

  // The toolbar does not exist yet at this point, so the handler finds it by object name when it
  // runs. CreateToolbar must therefore name the bar with this same number.
  QAction* toolbar = on(kViewToolbar, QStringLiteral("&Toolbar"), [this](bool shown) {
    if (auto* bar = findChild<QToolBar*>(QString::number(kViewToolbar))) bar->setVisible(shown);
  });
  QAction* status = on(kViewStatusBar, QStringLiteral("&Status Bar"),
                       [this](bool shown) { statusBar()->setVisible(shown); });
  // Being checkable makes triggered carry the new state to the handlers above. setChecked emits
  // toggled but not triggered, so ticking the actions here does not run those handlers.
  for (QAction* a : {toolbar, status}) {
    a->setCheckable(true);
    a->setChecked(true);
  }

  onView(kSameGain, QStringLiteral("&Gain\tF3"), &CBellmorView::OnSameGain);
  onView(kSameFilterType, QStringLiteral("&Filter Type\tF4"), &CBellmorView::OnSameFilterType);
  onView(kSameClockSource, QStringLiteral("&Clock Source\tF5"), &CBellmorView::OnSameClockSource);
  onView(kSameCoupling, QStringLiteral("Coupling\tF6"), &CBellmorView::OnSameCoupling);
  onView(kSameBypass, QStringLiteral("Bypass\tF7"), &CBellmorView::OnSameBypass);
  onView(kClockCalibration, QStringLiteral("Clock Calibration"), &CBellmorView::OnClockCalibration);

  // Adds another frame for the same document instead of opening a second document, so both windows
  // share one CBellmorDoc.
  onChild(kWindowNew, QStringLiteral("&New Window"),
          [this](CBellmorChildFrame& c) { CreateChildFrame(c.Document()); });
  on(kWindowCascade, QStringLiteral("&Cascade"), [this] { m_mdiArea->cascadeSubWindows(); });
  on(kWindowTile, QStringLiteral("&Tile"), [this] { m_mdiArea->tileSubWindows(); });
  on(kWindowArrange, QStringLiteral("&Arrange Icons"), [this] { ArrangeIcons(); });

  const auto help = [this] {
    HelpDialog page(this);
    page.exec();
  };
  on(kHelpFinder, QStringLiteral("&Help Topics"), help);
  on(kHelp, QStringLiteral("Help"), help);
  on(kDefaultHelp, QStringLiteral("Default Help"), help);
  on(kContextHelp, QStringLiteral("What's This?"), [] { QWhatsThis::enterWhatsThisMode(); });
  on(kAppAbout, QStringLiteral("&About Dunmore..."), [this] {
    AboutDialog about(this);
    about.exec();
  });
}

void CMainFrame::CreateMenus() {
  // Builds a menu from command numbers, with 0 standing for a separator. The frame owns the menu,
  // which keeps it alive while the other menu set is in the bar.
  const auto menu = [this](const QString& title, std::initializer_list<int> commands) {
    auto* m = new QMenu(title, this);
    for (int command : commands) {
      if (command == 0)
        m->addSeparator();
      else
        m->addAction(m_actions.value(command));
    }
    return m;
  };
  // A File menu with the recent files between `before` and `after`.
  const auto fileMenu = [&](std::initializer_list<int> before) {
    QMenu* m = menu(QStringLiteral("&File"), before);
    m->addSeparator();
    // Recent files are inserted before this second separator, so the menu reads: fixed commands,
    // separator, files, separator, Exit. Each File menu has its own separator, hence the lookup by
    // menu.
    m_recentAnchors.insert(m, m->addSeparator());
    m->addAction(m_actions.value(kAppExit));
    m_fileMenus << m;
    return m;
  };
  QMenu* view = menu(QStringLiteral("&View"), {kViewToolbar, kViewStatusBar});
  QMenu* help = menu(QStringLiteral("&Help"), {kHelpFinder, 0, kAppAbout});

  // The two lists are the complete menu bars without and with an active board window, in bar
  // order. View and Help are the same menu objects in both, while each list gets its own File
  // menu.
  m_menus130 = {fileMenu({kFileNew, kFileOpen, 0, kFilePrintSetup}), view, help};
  m_menus141 = {
      fileMenu({kFileNew, kFileOpen, kFileClose, kFileSave, kFileSaveAs, 0, kFilePrint,
                kFilePrintPreview, kFilePrintSetup}),
      menu(QStringLiteral("&Edit"), {kEditUndo, 0, kEditCut, kEditCopy, kEditPaste}),
      view,
      menu(QStringLiteral("&Same"),
           {kSameGain, kSameFilterType, kSameClockSource, kSameCoupling, kSameBypass}),
      WindowMenu(menu(QStringLiteral("&Window"),
                      {kWindowNew, kWindowCascade, kWindowTile, kWindowArrange})),
      help};
  // Must follow both fileMenu calls, because it fills the menus collected in m_fileMenus. Later
  // changes of the list arrive through the signal connected next.
  ShowRecentFiles();
  connect(&m_documents.RecentFiles(), &docview::RecentFileList::Changed, this,
          &CMainFrame::ShowRecentFiles);
}

// The Window menu ends with the open windows, a check mark at the active one (the others show no
// box); choosing one activates it.
QMenu* CMainFrame::WindowMenu(QMenu* menu) {
  // The window entries are rebuilt each time the menu is about to open, so titles, numbering and
  // the check mark match that moment and nothing has to track windows in between.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* a : m_windowActions) menu->removeAction(a);
    // qDeleteAll frees the actions but leaves their pointers in the list; without the clear() that
    // follows, the next opening would use deleted objects.
    qDeleteAll(m_windowActions);
    m_windowActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    // The separator goes into m_windowActions as well, so it is removed along with the entries and
    // does not pile up at each opening.
    if (!windows.isEmpty()) m_windowActions << menu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
      QMdiSubWindow* window = windows[i];
      QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
      const bool active = window == m_mdiArea->activeSubWindow();
      action->setCheckable(active);
      action->setChecked(active);
      connect(action, &QAction::triggered, this,
              [this, window] { m_mdiArea->setActiveSubWindow(window); });
      m_windowActions << action;
    }
  });
  return menu;
}

// Replaces the recent entries in all File menus. The menus share one set of actions, so the old
// ones are taken out of each menu before they are deleted once.
void CMainFrame::ShowRecentFiles() {
  for (QMenu* m : m_fileMenus)
    for (QAction* a : m_recentActions) m->removeAction(a);
  qDeleteAll(m_recentActions);
  m_recentActions.clear();

  const QStringList& files = m_documents.RecentFiles().Files();
  for (int i = 0; i < files.size(); ++i) {
    auto* action = new QAction(RecentFileText(i, files[i]), this);
    // Entries are numbered upward from kFileMruFirst, so the third file has the object name
    // kFileMruFirst + 2; all of them share the status prompt of the first.
    action->setObjectName(QString::number(kFileMruFirst + i));
    action->setStatusTip(CommandPrompt(kFileMruFirst));
    const QString path = files[i];
    connect(action, &QAction::triggered, this, [this, path] { m_documents.OpenDocument(path); });
    m_recentActions << action;
  }
  // An empty list still yields one disabled entry, so the section between the two separators is
  // never blank.
  if (files.isEmpty()) {
    auto* placeholder = new QAction(QStringLiteral("Recent File"), this);
    placeholder->setObjectName(QString::number(kFileMruFirst));
    placeholder->setEnabled(false);
    m_recentActions << placeholder;
  }
  for (QMenu* m : m_fileMenus) m->insertActions(m_recentAnchors.value(m), m_recentActions);
}

void CMainFrame::CreateToolbar() {
  QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
  // The View Toolbar handler finds the bar by this name; with another name the command would
  // silently do nothing.
  bar->setObjectName(QString::number(kViewToolbar));
  bar->setIconSize(QSize(16, 15));
  bar->setMovable(true);
  bar->setFloatable(true);
  const int buttons[] = {kFileNew,   kFileOpen, kFileSave, 0, kEditCut,  kEditCopy,
                         kEditPaste, 0,         kFilePrint, 0, kAppAbout, kContextHelp};
  for (int command : buttons) {
    if (command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = m_actions.value(command);
    // The icon is set on the shared action, not on a separate button, so other places that show
    // the action can use it too.
    action->setIcon(ToolbarIcon(command));
    bar->addAction(action);
  }
  // Keeps the menu's check mark right when the bar is hidden or shown by other means than the
  // command. No loop arises, since setChecked does not emit triggered.
  connect(bar, &QToolBar::visibilityChanged, m_actions.value(kViewToolbar), &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(kViewStatusBar));
  auto* idle = new QLabel(QString::fromLatin1(kIdleMessage), bar);
  // Added as a normal widget, the idle text gives way to temporary messages such as the prompts of
  // highlighted commands and returns afterwards. The lock labels are permanent widgets, which such
  // messages do not cover.
  bar->addWidget(idle, 1);
  // The order is fixed: ShowLockKeys addresses the labels by index as Caps, Num and Scroll Lock.
  const char* names[] = {"CAP", "NUM", "SCRL"};
  for (int i = 0; i < 3; ++i) {
    m_lockLabels[i] = new QLabel(QString::fromLatin1(names[i]), bar);
    m_lockLabels[i]->setObjectName(QString::fromLatin1(names[i]));
    m_lockLabels[i]->setFrameShape(QFrame::Panel);
    m_lockLabels[i]->setFrameShadow(QFrame::Sunken);
    m_lockLabels[i]->setAlignment(Qt::AlignCenter);
    m_lockLabels[i]->setMinimumWidth(m_lockLabels[i]->sizeHint().width() + 8);
    bar->addPermanentWidget(m_lockLabels[i]);
  }
  ShowLockKeys();
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &CMainFrame::ShowLockKeys);
  // The lock state is polled four times a second, so a change is shown even when its key press
  // never reached this window.
  timer->start(250);
}

void CMainFrame::ShowLockKeys() {
  // Where the window system does not report the locks, ReadLockKeys returns all false and the
  // three labels stay greyed.
  const LockKeys keys = ReadLockKeys();
  // An indicator reads in full when its lock is on and greyed when it is off.
  m_lockLabels[0]->setEnabled(keys.caps);
  m_lockLabels[1]->setEnabled(keys.num);
  m_lockLabels[2]->setEnabled(keys.scroll);
}

void CMainFrame::ConnectDocuments() {
  connect(&m_documents, &docview::DocumentManager::DocumentOpened, this,
          [this](docview::Document* document) {
            // A document of any other class fails the cast and gets no window.
            if (auto* doc = qobject_cast<CBellmorDoc*>(document)) CreateChildFrame(*doc);
          });
  connect(&m_documents, &docview::DocumentManager::DocumentReopened, this,
          [this](docview::Document* document) {
            // Opening a file that is already open brings up an existing window instead of adding
            // one. With several windows on the document the first in ChildFrames' order is chosen,
            // and the loop stops there.
            for (CBellmorChildFrame* child : ChildFrames()) {
              if (&child->Document() != document) continue;
              m_mdiArea->setActiveSubWindow(child);
              break;
            }
          });
  connect(&m_documents, &docview::DocumentManager::DocumentClosing, this,
          [this](docview::Document* document) {
            // ChildFrames returns a list of its own, so windows may leave the area during the loop
            // without disturbing it.
            for (CBellmorChildFrame* child : ChildFrames())
              if (&child->Document() == document) child->CloseWithDocument();
          });
  // Qt also emits this signal, with a null window, when no window remains active; the slot takes
  // no argument and asks ActiveChild itself, so both cases follow one path.
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnActiveWindowChanged);
}

// Opens one more window on a document, for a newly opened document as well as for New Window. The
// child is itself an MDI subwindow, so the area adopts it as it is, without a wrapper, and becomes
// its owner.
CBellmorChildFrame* CMainFrame::CreateChildFrame(CBellmorDoc& document) {
  auto* child = new CBellmorChildFrame(document, m_documents, m_access);
  m_mdiArea->addSubWindow(child);
  connect(&child->View(), &CBellmorView::FileCloseRequested, this,
          [this](CBellmorDoc* doc) { m_documents.CloseDocument(*doc); });
  // A second window on the same document connects this again and UpdateTitle then runs twice per
  // change; it only rebuilds the text, so repeating it is harmless.
  connect(&document, &docview::Document::TitleChanged, this, &CMainFrame::UpdateTitle);
  // destroyed is emitted from within the child's destruction. Queuing the call lets that finish
  // first, so ActiveChild sees the area without the dying window.
  connect(child, &QObject::destroyed, this, &CMainFrame::OnActiveWindowChanged,
          Qt::QueuedConnection);
  child->show();
  m_mdiArea->setActiveSubWindow(child);
  return child;
}

QList<CBellmorChildFrame*> CMainFrame::ChildFrames() const {
  QList<CBellmorChildFrame*> children;
  for (QMdiSubWindow* w : m_mdiArea->subWindowList())
    if (auto* child = qobject_cast<CBellmorChildFrame*>(w)) children << child;
  return children;
}

CBellmorChildFrame* CMainFrame::ActiveChild() const {
  // Null when no window is active, as qobject_cast passes a null pointer through; callers must
  // check.
  return qobject_cast<CBellmorChildFrame*>(m_mdiArea->activeSubWindow());
}

CBellmorView* CMainFrame::ActiveView() const {
  CBellmorChildFrame* child = ActiveChild();
  return child ? &child->View() : nullptr;
}

void CMainFrame::OnActiveWindowChanged() {
  const bool board = ActiveChild() != nullptr;
  // Every number in kDocumentCommands needs an action made in CreateActions, since the looked-up
  // pointer is used unchecked.
  for (int command : kDocumentCommands) m_actions.value(command)->setEnabled(board);
  UseMenu(board ? kDocumentResource : kMainResource);
  UseAcceleratorTable(board ? kDocumentResource : kMainResource);
  UpdateTitle();
}

void CMainFrame::UpdateTitle() {
  const CBellmorChildFrame* child = ActiveChild();
  const QString application = QStringLiteral("Dunmore");
  setWindowTitle(child ? application + QStringLiteral(" - ") + child->Document().Title()
                       : application);
}

void CMainFrame::UseMenu(int resource) {
  // Moving between two board windows keeps the same resource, so the bar is rebuilt only when the
  // first board window appears or the last one goes.
  if (resource == m_activeMenu) return;
  m_activeMenu = resource;
  QMenuBar* bar = menuBar();
  // clear() only takes the menus off the bar; they belong to the frame and can be put back later.
  bar->clear();
  for (QMenu* m : resource == kDocumentResource ? m_menus141 : m_menus130) bar->addMenu(m);
}

void CMainFrame::UseAcceleratorTable(int resource) {
  const QHash<int, Keys> table = AcceleratorTable(resource);
  // Goes through all actions, not just those in the table: a command without an entry gets an
  // empty list, which removes keys left from the other table. That is how F6 passes from Next Pane
  // to Coupling and back.
  for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
    it.value()->setShortcuts(table.value(it.key()));
}

// Minimised windows line up along the bottom of the area, from the left.
void CMainFrame::ArrangeIcons() {
  // The left edge of the next icon, moved on only by minimised windows. In an area 600 high, two
  // icons of 160 by 30 land at (0, 570) and (160, 570).
  int x = 0;
  for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
    if (!w->isMinimized()) continue;
    const QSize size = w->size();
    w->move(x, m_mdiArea->viewport()->height() - size.height());
    x += size.width();
  }
}

void CMainFrame::OnPrint() {
  CBellmorChildFrame* child = ActiveChild();
  if (child == nullptr) return;
  // The dialog writes its choices into the shared m_printer, so they also hold for later direct
  // prints and previews.
  QPrintDialog dialog(&m_printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintDocument(*child);
}

void CMainFrame::PrintDocument(const CBellmorChildFrame& child) {
  // The values come from this window's form and only the title from the document. A failure is
  // reported through the manager's prompts, so replaced prompts receive it too.
  if (!PrintSetting(m_printer, child.Document().Title(), child.View().FormSetting()))
    m_documents.Prompts().ShowError(QString::fromLatin1(kPrintFailedMessage));
}

void CMainFrame::OnPrintPreview() {
  CBellmorChildFrame* child = ActiveChild();
  if (child == nullptr) return;
  QPrintPreviewDialog preview(&m_printer, this);
  const QString title = child->Document().Title();
  // Title and setting are taken once, before the dialog opens. The preview can request painting
  // many times, for instance after a change of page layout, and each pass draws the same values.
  const config::BoardSetting setting = child->View().FormSetting();
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [&](QPrinter* printer) { PrintSetting(*printer, title, setting); });
  // The profile remembers whether the preview shows one page or two side by side.
  auto* pages = preview.findChild<QPrintPreviewWidget*>();
  // Stays empty when the preview widget is not found or the profile is not usable; the page choice
  // is then neither read nor stored.
  std::optional<QSettings> profile;
  if (pages && docview::ProfileUsable(true)) profile.emplace();
  const QString pagesKey = QStringLiteral("Settings/PreviewPages");
  // A missing entry counts as 1, and any value other than 2 leaves the dialog's own view mode in
  // place.
  if (profile && profile->value(pagesKey, 1).toInt() == 2)
    pages->setViewMode(QPrintPreviewWidget::FacingPagesView);
  preview.exec();
  if (profile) {
    // Stored however the dialog was closed. Only the facing-pages view is saved as 2; every other
    // view mode becomes 1.
    profile->setValue(pagesKey,
                      pages->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1);
    docview::SyncProfile(*profile);
  }
}

void CMainFrame::OnPrintSetup() {
  QPageSetupDialog dialog(&m_printer, this);
  // The result needs no check: on acceptance the dialog has already put the page setup into
  // m_printer, which printing and preview use.
  dialog.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // When CloseAll reports false, ignoring the event keeps the main window open; the base class
  // handles the close only after every document was closed.
  if (!m_documents.CloseAll()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // One local file among the dragged items is enough. Without this acceptance Qt would not deliver
  // the drop at all.
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // The drag usually starts in another program, which still has the focus; activation is requested
  // before the files are opened one by one.
  activateWindow();
  for (const QString& file : files) m_documents.OpenDocument(file);
}

}  // namespace bellmor::dunmore
