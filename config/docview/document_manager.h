// The file commands of a program with one document type: New, Open (also from the recent-file
// list), Save, Save As, Close and closing everything on exit, with the save question for
// modified documents and a message for every failed load or save. Windows are the program's:
// it opens one when a document appears and closes its windows when a document closes.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "document.h"
#include "document_template.h"
#include "recent_files.h"
#include "user_prompts.h"

namespace bellmor::docview {

class DocumentManager : public QObject {
  Q_OBJECT

 public:
  DocumentManager(DocumentTemplate& documentTemplate, RecentFileList& recentFiles,
                  UserPrompts& prompts, QObject* parent = nullptr);

  DocumentTemplate& Template() { return m_template; }
  RecentFileList& RecentFiles() { return m_recentFiles; }
  const QList<Document*>& Documents() const { return m_documents; }
  // Who answers the questions and sees the messages, also the program's own messages.
  UserPrompts& Prompts() const { return *m_prompts; }
  void SetPrompts(UserPrompts& prompts) { m_prompts = &prompts; }

  // A new untitled document; null when it could not be created.
  Document* NewDocument();
  // Opens a file; a file already open is shown again instead of being loaded twice. A failure is
  // reported to the user, takes the file off the recent-file list and gives null.
  Document* OpenDocument(const QString& path);
  // Asks for a file and opens it; null when the user cancels or the open fails.
  Document* OpenWithDialog();

  bool Save(Document& document);
  bool SaveAs(Document& document);
  // The save question for a modified document; false when the user cancels or the save fails.
  bool SaveModified(Document& document);

  // Closes a document and all its windows after the save question; false when it stays open.
  bool CloseDocument(Document& document);
  // Closes every document, after asking about each modified one; false when one stays open.
  bool CloseAll();

  // Whether a window of `document` may close: yes while another window shows it, else after the
  // save question.
  bool CanCloseView(Document& document);
  // A window of `document` has closed; the last one closing ends the document.
  void ViewClosed(Document& document);

 signals:
  // A document has been created or opened and needs a window.
  void DocumentOpened(bellmor::docview::Document* document);
  // An already open document was opened again: its window should come to the front.
  void DocumentReopened(bellmor::docview::Document* document);
  // A document is closing: every window showing it must close now, without asking.
  void DocumentClosing(bellmor::docview::Document* document);

 private:
  Document* Adopt(std::unique_ptr<Document> document);
  bool SaveTo(Document& document, const QString& path);
  void Discard(Document& document);

  DocumentTemplate& m_template;
  RecentFileList& m_recentFiles;
  UserPrompts* m_prompts;
  QList<Document*> m_documents;
  QSet<Document*> m_asking;  // documents whose save question is on screen
};

}  // namespace bellmor::docview
