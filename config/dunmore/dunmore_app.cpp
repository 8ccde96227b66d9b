/*
 * Builds the program's objects in the order in which they need each other, then serves requests to
 * open or print a file. The document manager takes references to the template, the recent files
 * and the prompts; the main frame takes references to the manager and the printer. Requests reach
 * HandleRequest from the command line or from the listening server, and it uses the frame and the
 * manager, so InitInstance must have run first. Opening goes through the manager; printing loads a
 * document of its own and opens no window.
 */
#include "dunmore_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPrinterInfo>

#include "bellmor_doc.h"
#include "command_ids.h"
#include "main_frame.h"
#include "setting_page.h"

namespace bellmor::dunmore {

CDunmoreApp::CDunmoreApp(const BoardAccess& access, const QString& serverName)
    : m_access(access), m_serverName(serverName) {}

CDunmoreApp::~CDunmoreApp() {
  // The frame's windows refer to documents that the manager owns.
  m_mainFrame.reset();
}

bool CDunmoreApp::InitInstance(bool show) {
  // The profile and the recent-file list live under these names.
  QCoreApplication::setOrganizationName(QStringLiteral("Hartwell"));
  QCoreApplication::setApplicationName(QStringLiteral("Dunmore"));

  m_recentFiles = std::make_unique<docview::RecentFileList>(kRecentFileCount);
  m_template = std::make_unique<docview::DocumentTemplate>(
      QString::fromLatin1(kDocumentTemplate), [] { return std::make_unique<CBellmorDoc>(); });
  // The manager needs prompts before the frame exists, and the frame needs the manager, so prompts
  // without a parent window fill the gap.
  m_dialogPrompts = std::make_unique<docview::DialogPrompts>(nullptr);
  m_documents =
      std::make_unique<docview::DocumentManager>(*m_template, *m_recentFiles, *m_dialogPrompts);
  m_mainFrame = std::make_unique<CMainFrame>(*m_documents, m_access, m_printer);
  // The assignment destroys the first prompts, so the manager must get the new ones before it asks
  // anything.
  m_dialogPrompts = std::make_unique<docview::DialogPrompts>(m_mainFrame.get());
  m_documents->SetPrompts(*m_dialogPrompts);

  // Another program of the user may already listen; this one then still runs, unreachable.
  if (!m_server.Listen(m_serverName))
    qWarning("Dunmore: open requests cannot be received on %s", qPrintable(m_serverName));
  connect(&m_server, &OpenRequestServer::RequestReceived, this,
          [this](const OpenRequest& request) { HandleRequest(request); });

  if (show) m_mainFrame->show();
  return true;
}

bool CDunmoreApp::HandleRequest(const OpenRequest& request) {
  switch (request.verb) {
    case OpenRequest::Verb::Open:
      m_mainFrame->raise();
      m_mainFrame->activateWindow();
      return m_documents->OpenDocument(request.path) != nullptr;
    case OpenRequest::Verb::Print:
      return PrintFile(request.path, QString());
    case OpenRequest::Verb::PrintTo:
      return PrintFile(request.path, request.printer);
  }
  // Reached only by a verb that none of the cases names.
  return false;
}

bool CDunmoreApp::PrintFile(const QString& path, const QString& printerName) {
  CBellmorDoc document;
  QString message;
  docview::UserPrompts& prompts = m_documents->Prompts();
  if (!document.OnOpenDocument(path, &message)) {
    prompts.ShowError(message);
    return false;
  }
  const QPrinterInfo info =
      printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
  if (info.isNull()) {
    prompts.ShowError(printerName.isEmpty()
                          ? QStringLiteral("No printer is set up.")
                          : QStringLiteral("The printer %1 was not found.").arg(printerName));
    return false;
  }
  // A separate printer object leaves the settings of the frame's printer as they are.
  QPrinter printer(info);
  if (PrintSetting(printer, document.Title(), document)) return true;
  prompts.ShowError(QString::fromLatin1(kPrintFailedMessage));
  return false;
}

}  // namespace bellmor::dunmore
