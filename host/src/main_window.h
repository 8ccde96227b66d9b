// The host's main window: a window-layer frame whose procedure answers the lookup messages, with
// the host menu, a tool bar of module classes, the worksheet with one window per module and a
// status line.
#pragma once

#include <QString>

#include "host.h"

class QImage;

namespace daqhost {

// Command numbers of the host menu.
enum Command {
  kFileNew = 100,
  kFileOpen,
  kFileSave,
  kFileSaveAs,
  kFileLoadPlugin,
  kFileExit,
  kModuleInsertSource = 200,
  kModuleSetup,
  kModuleApply,
  kModuleConnect,
  kModuleDelete,
  kSheetArrange = 300,
  kSheetNextModule,
  kExperimentStart = 400,
  kExperimentStop,
  kHelpAbout = 500,
};

class MainWindow {
 public:
  explicit MainWindow(Host& host);
  ~MainWindow();
  static MainWindow* current();

  HWND frame() const { return frame_; }
  HWND sheet() const { return sheet_; }
  Host& host() { return host_; }
  void show();

  // What the menu commands do, also for tests.
  bool command(int number);
  Module* insertModule(ModuleClass* moduleClass);
  QString openDocument(const QString& path);
  QString saveDocument(const QString& path);
  void showStatus(const QString& text);
  QString status() const { return status_; }
  // A screenshot of the whole window.
  QImage grab() const;

  // Window procedures of the host's classes.
  static LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT moduleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void syncModuleWindows();
  void rebuildToolBar();
  void paintModule(HWND window);
  void paintSheet(HWND window);
  Module* moduleOfWindow(HWND window) const;
  // The current module, or null after asking the user on the status line to select one.
  Module* selectedOrAsk();
  // Opens the module's set-up (modal, in the plug-in); the status line then says it closed.
  void setUpModule(Module* module);
  void connectCurrentModule();
  QString documentPath_;
  Host& host_;
  HWND frame_ = nullptr;
  HWND sheet_ = nullptr;
  QString status_;
  QPoint dragOffset_;
  HWND dragging_ = nullptr;
  size_t shownClasses_ = 0;
};

}  // namespace daqhost
