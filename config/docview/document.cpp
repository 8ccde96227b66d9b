#include "document.h"

#include <QFileInfo>

namespace bellmor::docview {

void Document::SetTitle(const QString& title) {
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
  const QString failure = Load(path);
  if (!failure.isEmpty()) {
    if (message) *message = failure;
    return false;
  }
  SetPathName(path);
  m_modified = false;
  return true;
}

bool Document::OnSaveDocument(const QString& path, QString* message) {
  const QString failure = Store(path);
  if (!failure.isEmpty()) {
    if (message) *message = failure;
    return false;
  }
  SetPathName(path);
  m_modified = false;
  return true;
}

}  // namespace bellmor::docview
