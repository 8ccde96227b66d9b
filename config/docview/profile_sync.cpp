/*
 * Clears an abandoned lock file before syncing, because the sync itself needs that lock.
 */
#include "profile_sync.h"

#include <QFile>
#include <QSettings>

#include "platform/lock_files.h"

namespace bellmor::docview {

void SyncProfile(QSettings& profile) {
  platform::removeAbandonedLockFile(QFile::encodeName(profile.fileName() + ".lock").toStdString());
  profile.sync();
}

}  // namespace bellmor::docview
