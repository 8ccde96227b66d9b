#include "profile_sync.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "platform/lock_files.h"
#include "profile.h"

namespace bellmor::docview {

bool ProfileUsable(bool writing) {
  const std::string file =
      config::settingsFileOf(QCoreApplication::organizationName().toStdString(),
                             QCoreApplication::applicationName().toStdString());
  const std::optional<std::string> problem = config::settingsFileProblem(file, writing);
  if (problem) qWarning("the profile cannot be used: %s", problem->c_str());
  return !problem;
}

void SyncProfile(QSettings& profile) {
  platform::removeLeftoversOfKilledWriters(QFile::encodeName(profile.fileName()).toStdString());
  profile.sync();
}

}  // namespace bellmor::docview
