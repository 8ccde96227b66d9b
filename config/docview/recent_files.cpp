#include "recent_files.h"

#include <QFileInfo>
#include <QSettings>

#include "profile_sync.h"

namespace bellmor::docview {
namespace {

const QString kSection = QStringLiteral("Recent File List");

QString EntryName(int index) {
  return QStringLiteral("File%1").arg(index + 1);
}

QString Canonical(const QString& path) {
  return QFileInfo(path).absoluteFilePath();
}

}  // namespace

RecentFileList::RecentFileList(int size, QObject* parent) : QObject(parent), m_size(size) {
  if (!ProfileUsable(false)) return;
  QSettings profile;
  profile.beginGroup(kSection);
  for (int i = 0; i < m_size; ++i) {
    const QString path = profile.value(EntryName(i)).toString();
    if (!path.isEmpty()) m_files.append(path);
  }
}

void RecentFileList::Add(const QString& path) {
  const QString file = Canonical(path);
  m_files.removeAll(file);
  m_files.prepend(file);
  while (m_files.size() > m_size) m_files.removeLast();
  Store();
  emit Changed();
}

void RecentFileList::Remove(const QString& path) {
  // An unlisted path causes neither a write nor a signal.
  if (m_files.removeAll(Canonical(path)) == 0) return;
  Store();
  emit Changed();
}

void RecentFileList::Store() const {
  if (!ProfileUsable(true)) return;
  QSettings profile;
  profile.remove(kSection);
  profile.beginGroup(kSection);
  for (int i = 0; i < m_files.size(); ++i) profile.setValue(EntryName(i), m_files[i]);
  profile.endGroup();
  SyncProfile(profile);
}

}  // namespace bellmor::docview
