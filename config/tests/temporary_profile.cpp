/*
 * Runs the tests on a throwaway configuration folder, removed afterwards, so that the user's own
 * profile is neither read nor changed.
 */
#include "temporary_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QSettings>
#include <filesystem>

void clearProfile() {
  QSettings profile(QStringLiteral("Hartwell"), QStringLiteral("Dunmore"));
  profile.clear();
  profile.sync();
}

int main(int argc, char** argv) {
  char pattern[] = "/tmp/config-core-tests-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) return 1;
  // Must precede the first use of QSettings, which takes its folder from this variable.
  setenv("XDG_CONFIG_HOME", folder, 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(folder);
  return result;
}
