// Every door a test starts keeps its console socket in a run directory of this test process,
// removed when the tests end, so no test touches the user's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace e2e {
namespace {

class RunDirectoryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "scrivlet-e2e-run-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    setenv("SCRIVLET_RUN_DIR", (directory_ / "run").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SCRIVLET_RUN_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

 private:
  std::filesystem::path directory_;
};

const ::testing::Environment* const kRunDirectory =
    ::testing::AddGlobalTestEnvironment(new RunDirectoryEnvironment);

}  // namespace
}  // namespace e2e
