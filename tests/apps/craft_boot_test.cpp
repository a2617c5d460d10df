// The game starts the boot scene from the read-only data folder, and the boot
// scene hands over to "main".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "apps/run_command.h"

namespace {

using apps_tests::RunResult;

// Starts the built game as a separate process and judges it by its exit code and log text alone.
// The fixture makes a temporary folder before each test, which the tests pass on as the persistent
// folder and TearDown deletes. One test runs with the build's data folder, the other with an empty
// one.
RunResult RunCraft(const std::string& args) {
  return apps_tests::RunCommand(std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft " + args);
}

class CraftBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/craft-boot-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(CraftBoot, TheBootSceneLoadsFromTheDataFolderAndLoadsMain) {
  RunResult r = RunCraft("--headless --frames 40 --screen 90x160 --data " + std::string(CRAFT_BINARY_DIR) + "/data --persistent " + dir_);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::size_t boot = r.output.find("[info] Scene loaded: boot\n");
  const std::size_t main = r.output.find("[info] Scene loaded: main\n");
  ASSERT_NE(boot, std::string::npos) << r.output;
  ASSERT_NE(main, std::string::npos) << r.output;
  EXPECT_LT(boot, main);
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("stopped after 40 frames"), std::string::npos) << r.output;
}

TEST_F(CraftBoot, WithoutContentTheMissingBootSceneIsLoggedAndTheRunFails) {
  const std::string empty = dir_ + "/data";
  std::filesystem::create_directories(empty);
  // Asks for 200 frames, so that stopping after 1 shows the run ended on the error and not at its
  // frame limit.
  RunResult r = RunCraft("--headless --frames 200 --data " + empty + " --persistent " + dir_);
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("stopped after 1 frames"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[error] craft: there is no boot scene in the data folder " + empty), std::string::npos)
      << r.output;
  // The first and last match share a position only when there is a single error; the check above
  // rules out none at all.
  EXPECT_EQ(r.output.find("[error]"), r.output.rfind("[error]")) << "one error\n" << r.output;
  EXPECT_EQ(r.output.find("Scene loaded"), std::string::npos) << r.output;
}

}  // namespace
