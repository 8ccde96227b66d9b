// A document of the multi-document program: its title, the file it was loaded from or saved to,
// the modified flag and the windows that show it. Subclasses give the file format.
#pragma once

#include <QObject>
#include <QString>

namespace bellmor::docview {

class Document : public QObject {
  Q_OBJECT

 public:
  ~Document() override = default;

  const QString& Title() const { return m_title; }
  void SetTitle(const QString& title);
  // The file the document was last loaded from or saved to; empty for a new document.
  const QString& PathName() const { return m_pathName; }
  // Takes the file as the document's and its name as the title.
  void SetPathName(const QString& path);

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true);

  // Fills a new document; false when it cannot be created. The base clears the modified flag.
  virtual bool OnNewDocument();
  // Loads the document from a file; on failure gives the user's message and changes nothing.
  bool OnOpenDocument(const QString& path, QString* message);
  // Saves the document to a file and makes it the document's file; clears the modified flag.
  bool OnSaveDocument(const QString& path, QString* message);

  // The windows showing the document, counted so that closing the last one closes it.
  int ViewCount() const { return m_viewCount; }
  void AddView() { ++m_viewCount; }
  void RemoveView() { --m_viewCount; }

 signals:
  void TitleChanged();

 protected:
  // The file format: each returns an empty text on success, else the message for the user.
  virtual QString Load(const QString& path) = 0;
  virtual QString Store(const QString& path) const = 0;

 private:
  // After a load or save: on success the file becomes the document's and it is unmodified.
  bool TakeFile(const QString& path, const QString& failure, QString* message);

  QString m_title;
  QString m_pathName;
  bool m_modified = false;
  int m_viewCount = 0;
};

}  // namespace bellmor::docview
