// The main window: board settings windows in a multiple-document area, the menus and accelerator
// tables of the main frame (130) and of a board settings window (141), switched with the active
// window, the toolbar, and the status bar with its prompt pane and lock-key indicators. The title
// reads "Dunmore - " and the active document's title.
#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>

#include "board_access.h"
#include "document_manager.h"

class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;

namespace bellmor::dunmore {

class CBellmorChildFrame;
class CBellmorDoc;
class CBellmorView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(docview::DocumentManager& documents, const BoardAccess& access, QPrinter& printer);
  ~CMainFrame() override;

  // The action of a command number; null for a number the program does not know.
  QAction* Action(int command) const { return m_actions.value(command); }
  QMdiArea* MdiArea() const { return m_mdiArea; }
  // The printer of Print, Print Direct and Print Preview, as Print Setup left it.
  QPrinter& Printer() const { return m_printer; }
  // The active board settings window; null when there is none.
  CBellmorChildFrame* ActiveChild() const;
  QList<CBellmorChildFrame*> ChildFrames() const;
  // The menu on show: 130 without a board settings window, 141 with one active.
  int ActiveMenu() const { return m_activeMenu; }

  // Opens a window on a document (a new document's first, or another by Window > New Window).
  CBellmorChildFrame* CreateChildFrame(CBellmorDoc& document);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* AddAction(int command, const QString& text);
  void CreateActions();
  void CreateMenus();
  void CreateToolbar();
  void CreateStatusBar();
  void ConnectDocuments();

  void OnActiveWindowChanged();
  void UpdateTitle();
  void UseMenu(int resource);
  void UseAcceleratorTable(int resource);
  QMenu* WindowMenu(QMenu* menu);
  void ShowRecentFiles();
  void ArrangeIcons();
  void ShowLockKeys();

  CBellmorView* ActiveView() const;
  void OnPrint();
  void PrintDocument(const CBellmorChildFrame& child);
  void OnPrintPreview();
  void OnPrintSetup();

  docview::DocumentManager& m_documents;
  BoardAccess m_access;
  QPrinter& m_printer;
  QMdiArea* m_mdiArea;
  QHash<int, QAction*> m_actions;
  QList<QAction*> m_recentActions;
  QList<QAction*> m_windowActions;
  QList<QMenu*> m_menus130;
  QList<QMenu*> m_menus141;
  QList<QMenu*> m_fileMenus;
  QHash<QMenu*, QAction*> m_recentAnchors;
  int m_activeMenu = 0;
  QLabel* m_lockLabels[3] = {};
};

}  // namespace bellmor::dunmore
