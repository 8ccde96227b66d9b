// Runs the GUI tests on Qt's offscreen platform with a profile, runtime folder and simulated
// machine of their own, so that nothing of the user's is read or changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char pattern[] = "/tmp/dunmore-tests-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) return 1;
  const std::string root(folder);
  for (const char* name : {"config", "runtime", "sim"})
    std::filesystem::create_directory(root + "/" + name);
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("BELLMOR_SIM_STATE_DIR", (root + "/sim").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Hartwell"));
  QApplication::setApplicationName(QStringLiteral("Dunmore"));
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(root);
  return result;
}
