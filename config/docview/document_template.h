// A document type, described by a template string of seven fields separated by new lines:
// window title, document name, new-file type name, file filter, file extension, file type
// identifier, file type name. New documents are titled from the document name and a running
// number (Bellmor1, Bellmor2, ...).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "document.h"

namespace bellmor::docview {

class DocumentTemplate {
 public:
  enum Field {
    kWindowTitle,
    kDocName,
    kFileNewName,
    kFilterName,
    kFilterExt,
    kRegFileTypeId,
    kRegFileTypeName,
  };

  using Factory = std::function<std::unique_ptr<Document>()>;

  DocumentTemplate(const QString& templateString, Factory factory);

  // A field's text; empty for a field the string leaves out.
  QString DocString(Field field) const;
  std::unique_ptr<Document> CreateDocument() const { return m_factory(); }
  // The next title for a new document: the document name followed by 1, 2, ...
  QString NextUntitledTitle();
  // The filter for file dialogs, all files offered after the document type.
  QString FileDialogFilter() const;
  // `path` with the extension added when its file name has none.
  QString WithDefaultExtension(const QString& path) const;

 private:
  QStringList m_fields;
  Factory m_factory;
  int m_untitledCount = 0;
};

}  // namespace bellmor::docview
