// Runs the built game executable the way a player or CI would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/image_codec.h"
#include "apps/run_command.h"

namespace {

using apps_tests::RunResult;

// Checks the command line from outside: RunCraft starts the built executable and hands back its
// exit code and output, which the tests search for the expected messages. Tests that need files
// take a folder from TempDir, pass it on as the persistent folder and remove it at the end. The
// runs with bad options go without one.
RunResult RunCraft(const std::string& args) {
  return apps_tests::RunCommand(std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft " + args);
}

std::string TempDir() {
  char pattern[] = "/tmp/craft-cli-XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

TEST(CraftCli, RunsHeadlessForAGivenNumberOfFramesAndExitsZero) {
  std::string persistent = TempDir();
  RunResult r = RunCraft("--headless --frames 30 --screen 90x160 --persistent " + persistent);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("stopped after 30 frames"), std::string::npos) << r.output;
  std::filesystem::remove_all(persistent);
}

TEST(CraftCli, SecondsAreTurnedIntoFrames) {
  std::string persistent = TempDir();
  // At 60 frames a second, 0.5 s gives the 30 frames expected in the log.
  RunResult r = RunCraft("--headless --seconds 0.5 --screen 90x160 --persistent " + persistent);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("stopped after 30 frames"), std::string::npos) << r.output;
  std::filesystem::remove_all(persistent);
}

TEST(CraftCli, BadOptionsExitNonZeroWithAMessage) {
  RunResult r = RunCraft("--headless --frames lots");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("'lots' is not a whole number"), std::string::npos) << r.output;
  RunResult u = RunCraft("--wings");
  EXPECT_NE(u.exitCode, 0);
  EXPECT_NE(u.output.find("unknown option '--wings'"), std::string::npos) << u.output;
  RunResult l = RunCraft("--language Klingon");
  EXPECT_EQ(l.exitCode, 2);
  EXPECT_NE(l.output.find("--language needs a language name"), std::string::npos) << l.output;
}

TEST(CraftCli, ScreenshotsOfTheHeadlessScreen) {
  std::string dir = TempDir();
  std::string shot = dir + "/frame2.png";
  // The option takes a frame number and a path joined by a colon; frame 2 lies within the 3 frames
  // of the run.
  RunResult r = RunCraft("--headless --frames 3 --screen 90x160 --screenshot 2:" + shot + " --persistent " + dir);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(shot, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::ImageData image;
  // Decoding must succeed before the size is compared, since the image holds nothing meaningful
  // otherwise.
  ASSERT_TRUE(engine::DecodeImage(bytes, image, shot)) << r.output;
  EXPECT_EQ(image.width, 90);
  EXPECT_EQ(image.height, 160);
  std::filesystem::remove_all(dir);
}

TEST(CraftCli, ABrokenInputScriptIsRejectedWithItsLineNumber) {
  std::string dir = TempDir();
  std::string script = dir + "/bad.txt";
  FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0.1 down 0 10 10\nbogus line\n", f);
  // Closing flushes the buffered text to disk before the game reads the script.
  std::fclose(f);
  RunResult r = RunCraft("--headless --frames 5 --persistent " + dir + " --input " + script);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
