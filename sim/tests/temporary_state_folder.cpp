// Every test of this program runs against a temporary state folder, never the user's: the
// environment variable is pointed at a fresh folder before any test and the folder is removed
// afterwards.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class TemporaryStateFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sim-tests-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("BELLMOR_SIM_STATE_DIR", (folder_ / "state").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

 private:
  std::filesystem::path folder_;
};

[[maybe_unused]] const auto* environment =
    ::testing::AddGlobalTestEnvironment(new TemporaryStateFolder);

}  // namespace
