/*
 * Checks the translation of Windows paths to native ones below a drive root, and the opening of
 * files through it. The fixture tests set the root by call and look at the resulting text. The
 * last test sets it through the environment instead and opens real files in a temporary directory
 * named after the process.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/winpath.h"

namespace {

class WinPath : public ::testing::Test {
 protected:
  void SetUp() override { platform_set_drive_root("/drives"); }
  // Null withdraws the fixture's root, so that it does not carry over into the test that chooses
  // its root through the environment.
  void TearDown() override { platform_set_drive_root(nullptr); }

  static std::string mapped(const char* path) {
    char out[256];
    return platform_native_path(path, out, sizeof out) ? std::string(out) : std::string("<none>");
  }
};

TEST_F(WinPath, MapsAbsolutePathsUnderTheDriveRoot) {
  const struct {
    const char* windows;
    const char* native;
  } cases[] = {
      {"c:\\test\\fclocktest.txt", "/drives/c/test/fclocktest.txt"},
      {"C:\\Test\\File.TXT", "/drives/c/Test/File.TXT"},
      {"d:/a/b", "/drives/d/a/b"},
      {"c:\\a\\\\.\\b\\", "/drives/c/a/b"},
      {"c:\\", "/drives/c"},
      {"c:\\a..b", "/drives/c/a..b"},
      {"test\\fclocktest.txt", "<none>"},
      {"c:test.txt", "<none>"},
      {"\\\\server\\share", "<none>"},
      {"1:\\x", "<none>"},
      {"c:\\test\\..\\..\\etc\\passwd", "<none>"},
      {"c:/..", "<none>"},
      {"", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(mapped(c.windows), c.native) << c.windows;
}

TEST_F(WinPath, RefusesAPathThatDoesNotFit) {
  // The mapped path "/drives/c/test/fclocktest.txt" has 29 characters and needs 30 bytes with its
  // terminator, so 16 are too few.
  char out[16];
  EXPECT_EQ(platform_native_path("c:\\test\\fclocktest.txt", out, sizeof out), 0);
}

TEST(WinPathRoot, EnvironmentChoosesTheRootAndFopenNeverCreatesFolders) {
  const auto root =
      std::filesystem::temp_directory_path() / ("winpath-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  setenv("BELLMOR_DRIVE_ROOT", root.c_str(), 1);
  EXPECT_EQ(platform_fopen("c:\\test\\fclocktest.txt", "w"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(root));

  std::filesystem::create_directories(root / "c" / "test");
  FILE* file = platform_fopen("c:\\test\\fclocktest.txt", "w");
  ASSERT_NE(file, nullptr);
  fputs("table\n", file);
  fclose(file);
  EXPECT_TRUE(std::filesystem::exists(root / "c" / "test" / "fclocktest.txt"));
  file = platform_fopen("c:\\test\\fclocktest.txt", "a");
  ASSERT_NE(file, nullptr);
  fputs("more\n", file);
  fclose(file);
  // "table\n" is 6 bytes and "more\n" is 5. A size of 11 shows that mode "a" kept the first line;
  // truncation would leave 5.
  EXPECT_EQ(std::filesystem::file_size(root / "c" / "test" / "fclocktest.txt"), 11u);
  EXPECT_EQ(platform_fopen("c:\\test\\fclocktest.txt", "w+"), nullptr);
  unsetenv("BELLMOR_DRIVE_ROOT");
  std::filesystem::remove_all(root);
}

}  // namespace
