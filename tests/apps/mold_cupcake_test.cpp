// Level 0 molded end to end: the game runs headless with the drag strokes of
// content/input/mold_cupcake.txt over the lump of dough, and its log shows
// the zones, the completion of the molding step, its score and the
// sequencer moving on. The strokes are written for a 540 x 1170 screen; the
// test plays them on a screen of the same shape an eighteenth of the size (drag
// positions move by screen widths, so the strokes are the same) to keep the
// software renderer quick.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"
#include "stroke_script.h"

namespace {

std::size_t After(const std::string& log, const std::string& text, std::size_t from) {
  const std::size_t at = log.find(text, from);
  return at == std::string::npos ? at : at + text.size();
}

TEST(MoldCupcake, TheScriptedStrokesMoldTheLumpIntoTheCupcakeAndTheLevelGoesOn) {
  char pattern[] = "/tmp/craft-mold-XXXXXX";
  const char* made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  const std::string script = dir + "/mold.txt";
  std::ofstream(script) << apps_tests::ScaledScript(
      std::string(CRAFT_SOURCE_DIR) + "/content/input/mold_cupcake.txt", 1.0 / 18.0);

  const apps_tests::RunResult r = apps_tests::RunCommand(
      std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft --headless --frames 800 --screen 30x65 --data " +
      std::string(CRAFT_BINARY_DIR) + "/data --persistent " + dir + " --input " + script);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string& log = r.output;
  std::size_t at = 0;
  for (const char* text : {"[info] Step 1 activated: Mold\n", "[info] Sculpt zone activated: ",
                           "[info] Sculpt zone finished: ", "[info] Molding step Mold: the item is shaped, finishing up\n",
                           "[info] Molding step Mold complete: score 100\n", "[info] Step 2 activated: Decorate\n"}) {
    at = After(log, text, at == std::string::npos ? 0 : at);
    ASSERT_NE(at, std::string::npos) << "'" << text << "' missing or out of order in:\n" << log;
  }
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
}

}  // namespace
