// The program: the profile's names, the one document type, the recent-file list, the main frame,
// the printer and the listener for open requests from the desktop.
#pragma once

#include <QObject>
#include <QPrinter>
#include <memory>

#include "board_access.h"
#include "document_manager.h"
#include "open_requests.h"

namespace bellmor::dunmore {

class CMainFrame;

class CDunmoreApp : public QObject {
  Q_OBJECT

 public:
  // The document type's template string: window title (none), document name, new-file type name,
  // file filter, extension, file type identifier and name.
  static constexpr const char* kDocumentTemplate =
      "\nBellmor\nBellmor Multi-channel Amplifier/Filter Board\nBellmor Files (*.BMR)\n.BMR\n"
      "Dunmore.Document.Bellmor\nDunmore Bellmor Document";

  explicit CDunmoreApp(const BoardAccess& access, const QString& serverName = DefaultServerName());
  ~CDunmoreApp() override;

  // Sets up the program and, when `show`, shows the empty main frame. False when the program
  // cannot start.
  bool InitInstance(bool show = true);

  CMainFrame& MainFrame() const { return *m_mainFrame; }
  docview::DocumentManager& Documents() const { return *m_documents; }
  // Answers the document layer's questions some other way (tests).
  void SetPrompts(docview::UserPrompts& prompts) { m_documents->SetPrompts(prompts); }

  // Opens or prints a file as the desktop asked. Printing uses the printer the request names,
  // else the default one; false when the file or the printer cannot be used.
  bool HandleRequest(const OpenRequest& request);

 private:
  bool PrintFile(const QString& path, const QString& printerName);

  BoardAccess m_access;
  QString m_serverName;
  std::unique_ptr<docview::DocumentTemplate> m_template;
  std::unique_ptr<docview::RecentFileList> m_recentFiles;
  std::unique_ptr<docview::DialogPrompts> m_dialogPrompts;
  std::unique_ptr<docview::DocumentManager> m_documents;
  QPrinter m_printer;
  std::unique_ptr<CMainFrame> m_mainFrame;
  OpenRequestServer m_server;
};

}  // namespace bellmor::dunmore
