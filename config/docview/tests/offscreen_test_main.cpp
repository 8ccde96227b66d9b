// Runs a test program's widgets on Qt's offscreen platform, with a profile, runtime folder and
// state folder of its own (the simulated board's among them), so that nothing of the user's is
// read or changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char pattern[] = "/tmp/qt-tests-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) return 1;
  const std::string root(folder);
  for (const char* name : {"config", "runtime", "state"})
    std::filesystem::create_directory(root + "/" + name);
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
  unsetenv("BELLMOR_SIM_STATE_DIR");  // the simulated machine's folder falls under XDG_STATE_HOME
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Hartwell"));
  QApplication::setApplicationName(QStringLiteral("Dunmore"));
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(root);
  return result;
}
