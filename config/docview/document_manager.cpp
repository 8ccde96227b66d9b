#include "document_manager.h"

#include <QFileInfo>

namespace bellmor::docview {

DocumentManager::DocumentManager(DocumentTemplate& documentTemplate, RecentFileList& recentFiles,
                                 UserPrompts& prompts, QObject* parent)
    : QObject(parent),
      m_template(documentTemplate),
      m_recentFiles(recentFiles),
      m_prompts(&prompts) {}

Document* DocumentManager::Adopt(std::unique_ptr<Document> document) {
  Document* adopted = document.release();
  adopted->setParent(this);
  m_documents.append(adopted);
  emit DocumentOpened(adopted);
  return adopted;
}

Document* DocumentManager::NewDocument() {
  std::unique_ptr<Document> document = m_template.CreateDocument();
  if (!document->OnNewDocument()) return nullptr;
  document->SetTitle(m_template.NextUntitledTitle());
  return Adopt(std::move(document));
}

Document* DocumentManager::OpenDocument(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  for (Document* open : m_documents) {
    if (open->PathName() != file) continue;
    emit DocumentReopened(open);
    return open;
  }
  std::unique_ptr<Document> document = m_template.CreateDocument();
  QString message;
  if (!document->OnOpenDocument(file, &message)) {
    m_recentFiles.Remove(file);
    m_prompts->ShowError(message);
    return nullptr;
  }
  m_recentFiles.Add(file);
  return Adopt(std::move(document));
}

Document* DocumentManager::OpenWithDialog() {
  const QString path = m_prompts->AskOpenPath(m_template.FileDialogFilter());
  return path.isEmpty() ? nullptr : OpenDocument(path);
}

bool DocumentManager::SaveTo(Document& document, const QString& path) {
  QString message;
  if (!document.OnSaveDocument(path, &message)) {
    m_prompts->ShowError(message);
    return false;
  }
  m_recentFiles.Add(document.PathName());
  return true;
}

bool DocumentManager::Save(Document& document) {
  if (document.PathName().isEmpty()) return SaveAs(document);
  return SaveTo(document, document.PathName());
}

bool DocumentManager::SaveAs(Document& document) {
  const QString suggestion = document.PathName().isEmpty()
                                 ? document.Title() + m_template.DocString(DocumentTemplate::kFilterExt)
                                 : document.PathName();
  const QString path = m_template.WithDefaultExtension(
      m_prompts->AskSavePath(m_template.FileDialogFilter(), suggestion));
  return !path.isEmpty() && SaveTo(document, path);
}

bool DocumentManager::SaveModified(Document& document) {
  if (!document.IsModified()) return true;
  // The question waits for the user while the program goes on serving; a second close of the
  // same document meanwhile (a double click on OK) asks nothing and leaves it to the answer.
  if (m_asking.contains(&document)) return false;
  const QString name = document.PathName().isEmpty() ? document.Title() : document.PathName();
  m_asking.insert(&document);
  const UserPrompts::Answer answer = m_prompts->AskSaveChanges(name);
  m_asking.remove(&document);
  switch (answer) {
    case UserPrompts::Answer::Yes:
      return Save(document);
    case UserPrompts::Answer::No:
      return true;
    case UserPrompts::Answer::Cancel:
      break;
  }
  return false;
}

void DocumentManager::Discard(Document& document) {
  m_documents.removeAll(&document);
  emit DocumentClosing(&document);
  document.deleteLater();
}

bool DocumentManager::CloseDocument(Document& document) {
  if (!m_documents.contains(&document)) return true;  // already closing
  if (!SaveModified(document)) return false;
  Discard(document);
  return true;
}

bool DocumentManager::CloseAll() {
  // The save question waits for the user while the program goes on serving requests, which may
  // open documents: the questions go over a copy of the list. A document opened meanwhile is
  // new and unmodified, so closing it with the others loses nothing.
  for (Document* document : QList<Document*>(m_documents))
    if (m_documents.contains(document) && !SaveModified(*document)) return false;
  for (Document* document : QList<Document*>(m_documents)) Discard(*document);
  return true;
}

bool DocumentManager::CanCloseView(Document& document) {
  return document.ViewCount() > 1 || SaveModified(document);
}

void DocumentManager::ViewClosed(Document& document) {
  document.RemoveView();
  if (document.ViewCount() <= 0 && m_documents.contains(&document)) {
    m_documents.removeAll(&document);
    document.deleteLater();
  }
}

}  // namespace bellmor::docview
