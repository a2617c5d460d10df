// The loop of levels played from a fresh start with content/input/three_levels.txt:
// levels 0, 1 and 2 are molded, rated and paid in turn, the customers come and
// go at the menu, and the saved level is 3. A second run refuses the VIP
// level's video, so the player stays in the menu and skips the level with a
// double tap instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

const std::string kScript = std::string(CRAFT_SOURCE_DIR) + "/content/input/three_levels.txt";

class ThreeLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/craft-three-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  apps_tests::RunResult Run(const std::string& script, const std::string& options) {
    return apps_tests::RunCommand(std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft --headless --data " +
                                  std::string(CRAFT_BINARY_DIR) + "/data --persistent " + dir + " --input " + script +
                                  " " + options);
  }
  std::string Prefs() const {
    std::ifstream in(dir + "/prefs.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Each text appears in the log, in this order.
  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
      const std::size_t found = log.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << text << "\n" << log;
      at = found + text.size();
    }
  }

  std::string dir;
};

TEST_F(ThreeLevels, TheScriptPlaysLevelsZeroToTwoAndTheSavedLevelIsThree) {
  // Level 3 is built at about 76 s of game time.
  const apps_tests::RunResult r = Run(kScript, "--seconds 80");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string& log = r.output;
  ExpectInOrder(log, {"Level 0 built: Cupcake", "Screen shown: HUD", "Molding step Mold complete: score 100",
                      "Level 0 ended: Cupcake", "Screen shown: End Screen", "Customer Customer_01(Clone): Happy",
                      "rewarded video \"gold_qopt\" ends with a reward", "Reward: Coin x120 credited",
                      "Level 1 built: Teddy", "Customer Customer_01(Clone): SayingBye", "Screen shown: Menu",
                      "Customer Customer_02(Clone): Walking", "Customer Customer_02(Clone): Idle",
                      "Screen shown: HUD", "Molding step Mold complete: score 100", "Level 1 ended: Teddy",
                      "Reward: Coin x40 credited, stored Coin 160", "Level 2 built: Vase",
                      "Customer Customer_03(Clone): Walking",
                      "rewarded video \"mission_qopt\" ends with a reward", "Screen shown: HUD",
                      "Molding step Mold complete: score 100", "Level 2 ended: Vase",
                      // Three stars pay 40, x3 by the video, plus the VIP bonus of level 2.
                      "Reward: Coin x204 credited, stored Coin 364", "Level 3 built: Blue cupcake"});
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  const std::string prefs = Prefs();
  EXPECT_NE(prefs.find("\"lev\": {\"int\": 3}"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\"Coin\": {\"int\": 364}"), std::string::npos) << prefs;
}

TEST_F(ThreeLevels, ARefusedVideoKeepsTheVipLevelInTheMenuAndADoubleTapOnSkipSkipsItOnce) {
  // The script up to the VIP level's menu, then: Watch & play (refused), and
  // two quick taps on "No, thanks" (at 270, 156 of a 540 x 1170 screen).
  std::ifstream in(kScript);
  std::string line, script;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#' && std::stod(line) >= 53.0) break;
    script += line + "\n";
  }
  const double s = 1125.0 / 540.0;
  std::ostringstream taps;
  taps << "53.000 down 1 " << 270 * s << " " << 250 * s << "\n53.050 up 1\n";
  for (double t : {56.0, 56.2}) taps << t << " down 1 " << 270 * s << " " << 156 * s << "\n" << t + 0.05 << " up 1\n";
  const std::string path = dir + "/vip_skip.txt";
  std::ofstream(path) << script << taps.str();

  // The first video (level 0's claim) is watched, the VIP level's is refused.
  const apps_tests::RunResult r = Run(path, "--seconds 60 --rewarded-script success,refuse");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string& log = r.output;
  ExpectInOrder(log, {"Level 2 built: Vase", "Screen shown: Menu", "rewarded video \"mission_qopt\" ends without a reward",
                      "VIP level 2 skipped", "Customer Customer_03(Clone): SayingBye (refused)", "Level 3 built: Blue cupcake"});
  EXPECT_EQ(log.find("level =========== 2"), std::string::npos) << "the VIP level was played\n" << log;
  EXPECT_EQ(log.find("Level 4 built"), std::string::npos) << "skipped twice\n" << log;
  const std::string prefs = Prefs();
  EXPECT_NE(prefs.find("\"lev\": {\"int\": 3}"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\"Coin\": {\"int\": 160}"), std::string::npos) << "a skipped level pays nothing\n" << prefs;
}

}  // namespace
