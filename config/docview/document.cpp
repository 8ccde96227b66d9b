/*
 * Keeps a document's title, path and modified flag in step with its file. Opening and saving run
 * the subclass's Load or Store first, then pass its failure text to TakeFile, which updates the
 * state only when that text is empty.
 */
#include "document.h"

#include <QFileInfo>

namespace bellmor::docview {

void Document::SetTitle(const QString& title) {
  // An unchanged title emits no signal, so saving again under the same name is silent.
  if (title == m_title) return;
  m_title = title;
  emit TitleChanged();
}

void Document::SetPathName(const QString& path) {
  m_pathName = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
}

void Document::SetModifiedFlag(bool modified) {
  m_modified = modified;
}

bool Document::OnNewDocument() {
  m_pathName.clear();
  m_modified = false;
  return true;
}

bool Document::OnOpenDocument(const QString& path, QString* message) {
  return TakeFile(path, Load(path), message);
}

bool Document::OnSaveDocument(const QString& path, QString* message) {
  return TakeFile(path, Store(path), message);
}

bool Document::TakeFile(const QString& path, const QString& failure, QString* message) {
  if (!failure.isEmpty()) {
    if (message) *message = failure;
    return false;
  }
  SetPathName(path);
  m_modified = false;
  return true;
}

}  // namespace bellmor::docview
