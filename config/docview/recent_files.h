// The recent-file list: the most recently opened or saved files, newest first, kept in the
// application's profile (section "Recent File List", values "File1", "File2", ...). The list is
// stored at every change, so a crash loses none of it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace bellmor::docview {

class RecentFileList : public QObject {
  Q_OBJECT

 public:
  // Reads the list from the application's profile (QSettings of the application's names).
  explicit RecentFileList(int size, QObject* parent = nullptr);

  const QStringList& Files() const { return m_files; }
  int Size() const { return m_size; }
  // Puts `path` first; an entry for the same file moves instead of repeating.
  void Add(const QString& path);
  void Remove(const QString& path);

 signals:
  void Changed();

 private:
  void Store() const;

  int m_size;
  QStringList m_files;
};

}  // namespace bellmor::docview
