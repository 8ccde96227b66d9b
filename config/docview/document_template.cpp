/*
 * Splits the template string into fields by position and derives untitled titles, dialog filters
 * and default extensions from them.
 */
#include "document_template.h"

#include <QFileInfo>

namespace bellmor::docview {

DocumentTemplate::DocumentTemplate(const QString& templateString, Factory factory)
    : m_fields(templateString.split(QLatin1Char('\n'))), m_factory(std::move(factory)) {}

QString DocumentTemplate::DocString(Field field) const {
  return field < m_fields.size() ? m_fields[field] : QString();
}

QString DocumentTemplate::NextUntitledTitle() {
  return DocString(kDocName) + QString::number(++m_untitledCount);
}

QString DocumentTemplate::FileDialogFilter() const {
  return DocString(kFilterName) + QStringLiteral(";;All Files (*)");
}

QString DocumentTemplate::WithDefaultExtension(const QString& path) const {
  // An empty path stays empty, so SaveAs still recognises a cancelled dialog; "a.txt" keeps its
  // own suffix.
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + DocString(kFilterExt);
}

}  // namespace bellmor::docview
