// craft in a real X window (a private Xvfb): the X server's own screenshot of
// the window shows the game's frame letterboxed, and a click in the middle of
// the window reaches the game as a touch that finishes the running level's
// step. Skipped, with the reason, where Xvfb can't start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "apps/run_command.h"
#include "engine/data/image_codec.h"
#include "testing/xvfb.h"

namespace {

using apps_tests::RunCommand;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to `seconds` for `text` to show in the file (its lines read
// without their frame and time stamps).
bool WaitFor(const std::string& path, const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (apps_tests::WithoutStamps(ReadFile(path)).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// An XWD picture (what xwd writes) as RGB: 32-bit ZPixmap with masks.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, rows from the top
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

bool ReadXwd(const std::string& bytes, Picture* out, std::string* why) {
  auto u32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (bytes.size() < 100) return (*why = "too short for an XWD header", false);
  const std::uint32_t headerSize = u32(0), format = u32(8), width = u32(16), height = u32(20), byteOrder = u32(28),
                      bitsPerPixel = u32(44), bytesPerLine = u32(48), redMask = u32(56), greenMask = u32(60),
                      blueMask = u32(64), colors = u32(76);
  if (format != 2 || bitsPerPixel != 32) return (*why = "not a 32-bit ZPixmap picture", false);
  const std::size_t pixelsAt = headerSize + static_cast<std::size_t>(colors) * 12;
  if (bytes.size() < pixelsAt + static_cast<std::size_t>(bytesPerLine) * height)
    return (*why = "the pixels are cut short", false);
  auto channel = [](std::uint32_t v, std::uint32_t mask) {
    if (!mask) return 0u;
    int shift = 0;
    while (!(mask & 1u)) mask >>= 1, ++shift;
    return ((v >> shift) & mask) * 255u / mask;
  };
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->rgb.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pixelsAt + y * bytesPerLine + x * 4);
      const std::uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)
                                             : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      out->rgb[y * width + x] = channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask);
    }
  return true;
}

class CraftWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (!xvfb_.Start(&whyNot)) GTEST_SKIP() << "no X server for the window test: " << whyNot;
    for (const char* tool : {"xdotool", "xwd"})
      if (RunCommand(std::string("command -v ") + tool).exitCode != 0)
        GTEST_SKIP() << "the window test needs " << tool << " (installed by scripts/setup.sh)";
    char pattern[] = "/tmp/craft-window-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string X(const std::string& command) { return "DISPLAY=" + xvfb_.display() + " " + command; }

  testing_support::XvfbServer xvfb_;
  std::string dir_;
  pid_t pid_ = -1;
};

TEST_F(CraftWindow, ShowsTheGameLetterboxedAndAClickIsATouch) {
  // The build's data, with steps that only a tap finishes.
  const std::string data = dir_ + "/data";
  std::filesystem::copy(std::string(CRAFT_BINARY_DIR) + "/data", data, std::filesystem::copy_options::recursive);
  const std::string levelPath = data + "/Scenes/level_cupcake.json";
  std::string level = ReadFile(levelPath);
  for (std::size_t at; (at = level.find("\"completeAfter\": 0.5")) != std::string::npos;)
    level.replace(at, 20, "\"completeAfter\": 0");
  std::ofstream(levelPath, std::ios::binary | std::ios::trunc) << level;

  // A 225 x 487 phone screen in a square window: bars left and right.
  const std::string log = dir_ + "/log.txt";
  pid_ = fork();
  ASSERT_GE(pid_, 0);
  if (pid_ == 0) {
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    const std::string craft = std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft";
    const std::string persistent = dir_ + "/persistent";
    freopen(log.c_str(), "w", stdout);
    dup2(fileno(stdout), 2);
    const std::string frame = "20:" + dir_ + "/frame.png";
    execl(craft.c_str(), craft.c_str(), "--data", data.c_str(), "--persistent", persistent.c_str(), "--screen",
          "225x487", "--window", "400x400", "--seconds", "120", "--screenshot", frame.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const apps_tests::RunResult found = RunCommand(X("timeout 30 xdotool search --sync --name '^Craft$'"));
  ASSERT_EQ(found.exitCode, 0) << found.output << ReadFile(log);
  const std::string window = found.output.substr(0, found.output.find('\n'));
  ASSERT_TRUE(WaitFor(log, "[info] Step 0 activated: Dough\n", 30)) << ReadFile(log);
  ASSERT_TRUE(WaitFor(log, "[info] Screenshot of frame 20 written", 30)) << ReadFile(log);
  EXPECT_EQ(ReadFile(log).find("Step 1 activated"), std::string::npos) << ReadFile(log);

  // The X server's picture of the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string shot = dir_ + "/window.xwd";
  const apps_tests::RunResult xwd = RunCommand(X("xwd -silent -id " + window + " -out " + shot));
  ASSERT_EQ(xwd.exitCode, 0) << xwd.output;
  Picture picture;
  std::string why;
  ASSERT_TRUE(ReadXwd(ReadFile(shot), &picture, &why)) << why;
  ASSERT_EQ(picture.width, 400);
  ASSERT_EQ(picture.height, 400);
  // The phone screen is 185 pixels wide in the middle (x 108 to 292); the
  // bars are black, the screen shows the lit room of the environment.
  int litInScreen = 0, litInBars = 0;
  for (int y = 0; y < 400; y += 4) {
    for (int x = 0; x < 100; x += 4) litInBars += picture.at(x, y) != 0 || picture.at(399 - x, y) != 0;
    for (int x = 116; x < 284; x += 4) litInScreen += picture.at(x, y) != 0;
  }
  EXPECT_EQ(litInBars, 0);
  EXPECT_GT(litInScreen, 100 * 42 * 9 / 10);
  // And it is the game's frame: the window's pixels match the game's own
  // picture of its screen (the scene stands still until the tap), scaled.
  engine::ImageData frame;
  const std::string png = ReadFile(dir_ + "/frame.png");
  ASSERT_TRUE(engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, frame, "frame.png"));
  ASSERT_EQ(frame.width, 225);
  int close = 0, compared = 0;
  for (int y = 4; y < 396; y += 8)
    for (int x = 112; x < 288; x += 8) {
      const int fx = static_cast<int>((x + 0.5 - 107.5) / 185.0 * 225.0);
      const int fy = 486 - static_cast<int>((y + 0.5) / 400.0 * 487.0);  // the picture's rows run up
      const std::uint8_t* p = frame.rgba.data() + (static_cast<std::size_t>(fy) * 225 + fx) * 4;
      const std::uint32_t w = picture.at(x, y);
      const int dr = std::abs(static_cast<int>(w >> 16 & 255) - p[0]), dg = std::abs(static_cast<int>(w >> 8 & 255) - p[1]),
                db = std::abs(static_cast<int>(w & 255) - p[2]);
      close += dr + dg + db < 24;
      ++compared;
    }
  EXPECT_GT(close, compared * 9 / 10) << close << " of " << compared << " points match the game's frame";

  // A click in the middle of the window is a touch: the step finishes.
  const apps_tests::RunResult click = RunCommand(X("xdotool mousemove --window " + window + " 200 200 click 1"));
  ASSERT_EQ(click.exitCode, 0) << click.output;
  EXPECT_TRUE(WaitFor(log, "[info] Step 1 activated: Mold\n", 30)) << ReadFile(log);
}

}  // namespace
