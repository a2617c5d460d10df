// Levels 1 and 2 molded end to end: the game runs headless from a copy of the
// data folder whose scene "main" starts the level at once (no menu), with the
// drag strokes of content/input/mold_teddy.txt or mold_vase.txt. The strokes
// count from the level's Play; here it comes in frame 19, so they are moved
// by that much (a whole number of frames keeps each event in its frame). Like
// the cupcake's, they are played on a screen of the same shape an eighteenth
// of the size. The log must show every sculpt zone finished before the item
// is shaped, the step's score and the sequencer moving on, with no error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "run_command.h"
#include "stroke_script.h"

namespace {

struct MoldedLevel {
  const char* level;   // the name of the level's entry in the list of main
  const char* script;  // under content/input
  std::vector<std::string> zones;  // the sculpt zones the level switches on
};

void PrintTo(const MoldedLevel& m, std::ostream* os) { *os << m.level; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Removes the run's folder however the test ends.
struct RemovedAtExit {
  std::string dir;
  ~RemovedAtExit() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

class MoldLevel : public testing::TestWithParam<MoldedLevel> {};

TEST_P(MoldLevel, TheScriptedStrokesFinishEveryZoneAndShapeTheItem) {
  const MoldedLevel& param = GetParam();
  char pattern[] = "/tmp/craft-mold-level-XXXXXX";
  const char* made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  const RemovedAtExit cleanup{dir};
  std::filesystem::copy(std::string(CRAFT_BINARY_DIR) + "/data", dir + "/data",
                        std::filesystem::copy_options::recursive);
  const std::string mainScene = dir + "/data/Scenes/main.json";
  std::string main = ReadFile(mainScene);
  const std::string noStartLevel = "\"DEBUGStartLevel\": \"\"";
  const std::size_t at = main.find(noStartLevel);
  ASSERT_NE(at, std::string::npos) << mainScene;
  main.replace(at, noStartLevel.size(), "\"DEBUGStartLevel\": \"" + std::string(param.level) + "\"");
  std::ofstream(mainScene) << main;
  std::ofstream(dir + "/mold.txt") << apps_tests::ScaledScript(
      std::string(CRAFT_SOURCE_DIR) + "/content/input/" + param.script, 1.0 / 18.0, 19.0 / 60.0);

  const apps_tests::RunResult r = apps_tests::RunCommand(
      std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft --headless --frames 480 --screen 30x65 --data " + dir +
      "/data --persistent " + dir + " --input " + dir + "/mold.txt");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string& log = r.output;

  const std::size_t mold = log.find("[info] Step 1 activated: Mold\n");
  const std::size_t shaped = log.find("[info] Molding step Mold: the item is shaped, finishing up\n");
  ASSERT_NE(mold, std::string::npos) << log;
  ASSERT_NE(shaped, std::string::npos) << log;
  EXPECT_LT(mold, shaped) << log;
  std::vector<std::string> finished;
  const std::string zoneFinished = "[info] Sculpt zone finished: ";
  for (std::size_t z = log.find(zoneFinished, mold); z != std::string::npos && z < shaped;
       z = log.find(zoneFinished, z + 1)) {
    const std::size_t from = z + zoneFinished.size();
    finished.push_back(log.substr(from, log.find('\n', from) - from));
  }
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(finished, param.zones) << log;

  const std::size_t complete = log.find("[info] Molding step Mold complete: score 100\n", shaped);
  EXPECT_NE(complete, std::string::npos) << log;
  EXPECT_NE(log.find("[info] Step 2 activated: Paint\n", complete), std::string::npos) << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, MoldLevel,
                         testing::Values(MoldedLevel{"Teddy", "mold_teddy.txt", {"belly", "ear", "ear"}},
                                         MoldedLevel{"Vase", "mold_vase.txt", {"belly", "lip"}}),
                         [](const testing::TestParamInfo<MoldedLevel>& info) { return info.param.level; });

}  // namespace
