/*
 * Checks how command-line arguments become the settings of a run. The parser fills an options
 * object passed by reference and returns a result with an ok flag and an error text. Good lines
 * are checked field by field, bad ones by a fragment of the error, and separate command lines get
 * separate objects so no value carries over.
 */
#include <gtest/gtest.h>

#include "engine/platform/options.h"

using engine::ParseRunOptions;
using engine::RunOptions;

namespace {

TEST(RunOptions, GoodCommandLines) {
  RunOptions o;
  // Mixes the two spellings of a value: as the next argument (--frames 10) and after an equals
  // sign (--persistent=p).
  ASSERT_TRUE(ParseRunOptions({"--headless", "--frames", "10", "--data", "d", "--persistent=p", "--log-level",
                               "warning"},
                              o)
                  .ok);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.persistentDir, "p");
  EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
  RunOptions shots;
  ASSERT_TRUE(ParseRunOptions({"--screen", "300x600", "--screenshot", "2:a.png", "--screenshot=5:b.png"}, shots).ok);
  EXPECT_EQ(shots.screenWidth, 300);
  EXPECT_EQ(shots.screenHeight, 600);
  ASSERT_EQ(shots.screenshots.size(), 2u);
  EXPECT_EQ(shots.screenshots[1].frame, 5);
  EXPECT_EQ(shots.screenshots[1].path, "b.png");
  // Parsed on its own, because --seconds is refused beside --frames.
  RunOptions s;
  ASSERT_TRUE(ParseRunOptions({"--seconds", "2.5"}, s).ok);
  EXPECT_DOUBLE_EQ(*s.seconds, 2.5);
}

TEST(RunOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The time limits fit 60 frames a second counted in a 32-bit int: 0.05 s is 3 frames, and
  // 35791394 * 60 = 2147483640 still fits while one second more does not. A side of 16384 is
  // accepted but its square is over the pixel limit; 16385 already fails as a side.
  const Case cases[] = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"--frames"}, "--frames needs"},
      {{"--frames", "ten"}, "'ten' is not a whole number"},
      {{"--frames", "-3"}, "'-3' is not a whole number"},
      {{"--seconds", "nan"}, "'nan' is not a number"},
      {{"--log-level", "loud"}, "'loud' is not info, warning or error"},
      {{"--frames", "1", "--seconds", "1"}, "can't be given together"},
      {{"--data"}, "--data needs a folder"},
      {{"--screen", "big"}, "'big' is not a size"},
      {{"--screen", "0x10"}, "'0x10' is not a size"},
      {{"--screenshot", "ten:a.png"}, "'ten:a.png' is not FRAME:FILE.png"},
      {{"--screenshot", "3:"}, "'3:' is not FRAME:FILE.png"},
      // Limits the run itself would trip over later.
      {{"--seconds", "1e300"}, "'1e300' is too long: at most 35791394 seconds"},
      {{"--seconds", "35791395"}, "is too long"},
      {{"--screen", "16384x16384"}, "at most 67108864 pixels"},
      {{"--screen", "16385x10"}, "is not a size"},
      {{"--frames", "3", "--screenshot", "4:late.png"}, "frame 4 (late.png) comes after the run's last frame, 3"},
      {{"--seconds", "0.05", "--screenshot", "4:late.png"}, "comes after the run's last frame, 3"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    auto r = ParseRunOptions(c.args, o);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
