// Plays the game flow end to end: the built game runs headless from the boot
// scene with the real content, and its log shows the scenes, bundles, states,
// steps and camera blends of the level it builds.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/data/player_prefs.h"
#include "apps/run_command.h"

namespace {

using apps_tests::RunResult;

RunResult RunCraft(const std::string& args) {
  return apps_tests::RunCommand(std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft " + args);
}

// Each text found in the log after the one before it.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const std::string& text : texts) {
    const std::size_t found = log.find(text, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure()
             << "'" << text << "' is " << (log.find(text) == std::string::npos ? "missing" : "out of order")
             << " in:\n"
             << log;
    at = found + text.size();
  }
  return ::testing::AssertionSuccess();
}

int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
  return n;
}

class CraftFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/craft-flow-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
  }
  void TearDown() override {
    engine::PlayerPrefs::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A run from the data folder of the build, in `persistent` (the test's
  // folder by default). A small screen keeps the software renderer quick.
  RunResult Run(int frames, const std::string& extra = "", std::string persistent = "") {
    if (persistent.empty()) persistent = dir_;
    return RunCraft("--headless --frames " + std::to_string(frames) + " --screen 90x160 --data " +
                    std::string(CRAFT_BINARY_DIR) + "/data --persistent " + persistent + extra);
  }

  // Writes the level counter "lev" into the run's persistent folder, as an
  // earlier session would have left it.
  void StoreLevel(int level) {
    engine::Application::set_persistentDataPath(dir_);
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::SetInt("lev", level);
    ASSERT_TRUE(engine::PlayerPrefs::Save());
  }

  std::string dir_;
};

TEST_F(CraftFlow, AFreshStartPlaysTheFirstLevelUpToItsMoldingStepWhichWaitsForStrokes) {
  const RunResult r = Run(240);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(InOrder(r.output, {
      "[info] Scene loaded: boot\n",
      "[info] Remote configuration ready, loading scene: main\n",
      "[info] Applying remote config: level set 4",
      "[info] Opened shared asset bundle: ", "/AssetBundles/android/shared\n",
      "[info] Scene loaded: main\n",
      "[info] Loading scene by name: environment\n",
      "[info] Scene loaded: environment\n",
      "[info] Building level 0: Cupcake (entry 0 of the list Main, loop 0), then Play\n",
      "[info] Loading scene by name: level_cupcake\n",
      "[info] Scene loaded: level_cupcake\n",
      "[info] Opened asset bundle: ", "/AssetBundles/android/level_cupcake\n",
      "[info] Level 0 built: Cupcake\n",
      "[info] Step 0 activated: Dough\n",
      "[info] Game state: Menu -> Playing\n",
      "[info] Camera blend into step 1: Mold over 0.45 s\n",
      "[info] Step 1 activated: Mold\n",
      "[info] Camera blend done: Mold\n",
      "stopped after 240 frames\n"}));
  // Without strokes the lump stays a lump: the level waits in the molding step.
  EXPECT_EQ(r.output.find("Step 2 activated"), std::string::npos) << r.output;
  // The log names the folders first and stamps each line with the frame and
  // the game time.
  EXPECT_NE(r.output.find("[info] craft: data folder " + std::string(CRAFT_BINARY_DIR) + "/data, persistent folder " +
                          dir_ + "\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.raw.find("[info] 000000 0.00s craft: started\n"), std::string::npos) << r.raw;
  // One build of one level: its bundle and its customer's, and no override bundles.
  EXPECT_EQ(Count(r.output, "Opened asset bundle: "), 2) << r.output;
  EXPECT_NE(r.output.find("Opened asset bundle: " + std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/customer_01\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Count(r.output, "Game state: "), 1) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
}

TEST_F(CraftFlow, AStoredLevelOpensTheMenuOnThatGlobalIndex) {
  StoreLevel(3);
  const RunResult r = Run(60);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Global index 3 is the list's override entry: the cupcake level with the
  // portrait and paint mask of its own bundles.
  EXPECT_TRUE(InOrder(r.output, {
      "[info] Scene loaded: main\n",
      "[info] Scene loaded: environment\n",
      "[info] Building level 3: Blue cupcake (entry 3 of the list Main, loop 0), then Menu\n",
      "[info] Scene loaded: level_cupcake\n",
      "/AssetBundles/android/level_cupcake\n",
      "[info] Opened asset bundle: ", "/AssetBundles/android/portrait_blue\n",
      "[info] Opened asset bundle: ", "/AssetBundles/android/mask_round\n",
      "[info] Level 3 built: Blue cupcake\n"}));
  // The forced Menu of the build is no change of state.
  EXPECT_EQ(r.output.find("Game state: Menu -> Menu"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Step 0 activated"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("-> Playing"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

TEST_F(CraftFlow, TapsCompleteTheStepsBeforeTheirTime) {
  // Without input the dough step takes its time: 45 frames end inside it.
  const RunResult waiting = Run(45);
  ASSERT_EQ(waiting.exitCode, 0) << waiting.output;
  EXPECT_EQ(waiting.output.find("Step 1 activated"), std::string::npos) << waiting.output;

  // A tap every tenth of a second completes it at once.
  const std::string script = dir_ + "/taps.txt";
  {
    std::ofstream out(script);
    for (int i = 0; i < 5; ++i) out << 0.3 + 0.1 * i << " tap 0 45 80\n";
  }
  const RunResult tapped = Run(45, " --input " + script, dir_ + "/tapped");
  ASSERT_EQ(tapped.exitCode, 0) << tapped.output;
  EXPECT_TRUE(InOrder(tapped.output, {"[info] Step 0 activated: Dough\n", "[info] Step 1 activated: Mold\n"}));
}

}  // namespace
