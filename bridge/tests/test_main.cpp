// Runs the tests with the simulated machine's state folder and drive root in a temporary folder,
// never the user's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "lattix-tests-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::filesystem::path scratch = pattern;
  setenv("BELLMOR_SIM_STATE_DIR", (scratch / "state").c_str(), 1);
  setenv("BELLMOR_DRIVE_ROOT", (scratch / "drives").c_str(), 1);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}
