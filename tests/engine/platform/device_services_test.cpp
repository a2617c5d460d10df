// The device services the game calls: web addresses opened only when they
// are http or https, the quality levels, the window and sound options, and
// debug labels drawn over the frame.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/platform/debug_label.h"
#include "engine/platform/options.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/screen.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class DeviceServices : public testing_support::TestWorld {
 protected:
  // The opener a test installs captures that test's local variables by reference, and those are
  // gone by the time this runs. It is therefore cleared before the rest of the teardown.
  void TearDown() override {
    Application::set_urlOpener(nullptr);
    TestWorld::TearDown();
  }
};

// Sends every address through OpenURL and compares what reached the opener, order included. The
// scheme matches in either case and the text is passed on as written. Other schemes, a missing
// host, a space, a line break and an empty text are stopped.
TEST_F(DeviceServices, OnlyHttpAndHttpsAddressesReachTheOpener) {
  std::vector<std::string> opened;
  Application::set_urlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:help@example.org", false},
      {"--help", false},
      {"https://", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--x", false},
      {"", false},
  };
  for (const auto& c : cases) Application::OpenURL(c.url);
  std::vector<std::string> want;
  for (const auto& c : cases)
    if (c.opens) want.push_back(c.url);
  EXPECT_EQ(opened, want);
  EXPECT_TRUE(Logged(LogLevel::Info, "Application.OpenURL: https://example.org/privacy"));
  EXPECT_TRUE(Logged(LogLevel::Warning,
                     "Application.OpenURL: 'file:///etc/passwd' is not an http or https address; not opened"));
  // The line break shows up as '?' in the log, so the message stays on one line.
  EXPECT_TRUE(Logged(LogLevel::Warning, "'https://example.org/?--x' is not an http or https address"));
}

TEST_F(DeviceServices, QualityLevelsHaveNamesAndRefuseAnIndexOutsideThem) {
  QualitySettings::ResetForTests();
  ASSERT_EQ(QualitySettings::names().size(), 6u);
  EXPECT_EQ(QualitySettings::names()[QualitySettings::GetQualityLevel()], "High");
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  // Valid indices run from 0 to 5. Both 6 and -1 leave the level at 0 and log one error each,
  // which makes the count of 2 below.
  QualitySettings::SetQualityLevel(6);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(Count(LogLevel::Error), 2);
}

// Parsing needs no world, so this is a plain TEST. It covers a value given as the next argument
// and one joined with '='.
TEST(WindowOptions, WindowSizeAndAudioOutAreReadAndChecked) {
  RunOptions o;
  ASSERT_TRUE(ParseRunOptions({"--window", "450x975", "--audio-out=sound.wav"}, o).ok);
  EXPECT_EQ(o.windowWidth, 450);
  EXPECT_EQ(o.windowHeight, 975);
  EXPECT_EQ(o.audioOut, "sound.wav");
  // In turn: no height, a width of 0, and two options without their value. The error text has to
  // name the option.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--window", "450"}, {"--window", "0x10"}, {"--window"}, {"--audio-out"}}) {
    RunOptions r;
    const ParseResult p = ParseRunOptions(bad, r);
    EXPECT_FALSE(p.ok) << bad[0];
    EXPECT_NE(p.error.find(bad[0]), std::string::npos) << p.error;
  }
}

TEST_F(DeviceServices, ADebugLabelIsDrawnOverOneFrameOnly) {
  Screen::SetResolution(120, 60);
  auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  camera->set_clearFlags(CameraClearFlags::SolidColor);
  camera->set_backgroundColor(Color(0, 0, 0, 1));
  // Counts texels with red above half: white text counts, the black background does not.
  auto litPixels = [] {
    int n = 0;
    for (const Color32& c : RenderPipeline::screen()->texels()) n += c.r > 128;
    return n;
  };
  // A frame without a label gives the baseline of 0.
  Step();
  EXPECT_EQ(litPixels(), 0);
  DebugLabel::Draw(Rect(4, 4, 110, 40), "FPS: 60.00", {.fontSize = 20, .color = Color::white()});
  EXPECT_EQ(DebugLabel::pending(), 1);
  Step();
  // A loose lower bound, so the check does not depend on exact glyph shapes.
  EXPECT_GT(litPixels(), 20);
  // Only the top part of the screen (GUI rectangles run down from the top).
  int lowLit = 0;
  const auto texels = RenderPipeline::screen()->texels();
  // Texel row 0 is the bottom of the screen. Rows 0 to 9 are 50 to 59 down from the top, below the
  // label's lower edge at 4 + 40 = 44.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 120; ++x) lowLit += texels[static_cast<std::size_t>(y) * 120 + x].r > 128;
  EXPECT_EQ(lowLit, 0);
  // Nothing was queued since the last frame, so the label must be gone.
  Step();
  EXPECT_EQ(litPixels(), 0);
}

}  // namespace
