// The painting test scene from the built content, played with its input
// script: the stroke paints a visible, unbroken line under the finger on the
// turned pot, paint progress rises as the band fills, and the plain pot,
// whose mask leaves nothing to paint, measures 0 with a design error.
// Screenshots before and after go to the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/paint/paint_target.h"
#include "engine/paint/paint_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/render/screenshots.h"
#include "engine/ui/ui_types.h"
#include "game/game_types.h"
#include "sculpt/paint_progression.h"
#include "sculpt/sculpt_types.h"
#include "support/support_types.h"
#include "testing/test_world.h"

namespace {

using engine::LogLevel;

class PaintSceneTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::RegisterAssetLoaders();
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterUITypes();
    engine::RegisterPaintTypes();
    engine::RegisterAnimTypes();
    RegisterSupportTypes();
    RegisterGameTypes();
    RegisterSculptTypes();
    engine::Screen::SetResolution(360, 640);
    engine::Application::set_streamingAssetsPath(std::string(CRAFT_BINARY_DIR) + "/data");
    bundle = engine::AssetBundle::LoadFromFile(std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/paint_test");
    ASSERT_TRUE(bundle);
    ASSERT_TRUE(engine::SceneManager::LoadScene("paint_test"));
    camera = On<engine::Camera>("Paint Camera");
    ASSERT_TRUE(camera);
    camera->set_cullingMask(0);
    Step();
  }
  void TearDown() override {
    if (bundle) bundle->Unload(true);
    TestWorld::TearDown();
  }
  static bool Blue(engine::Color32 c) { return c.b > c.r + 40 && c.b > c.g + 10; }
  static engine::Color32 Pixel(int x, int y) {
    engine::RenderTexture* s = engine::RenderPipeline::screen();
    return s->texels()[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * s->width()];
  }
  // The camera draws only for screenshots (drawing every frame would cost
  // most of the run): one frame with everything in view, then the capture.
  void Capture(const char* name) {
    camera->set_cullingMask(~0);
    Step();
    EXPECT_TRUE(engine::Screenshots::Capture(std::string(CRAFT_BINARY_DIR) + "/" + name));
    camera->set_cullingMask(0);
  }
  template <class T>
  static T* On(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // The finger positions the script moves to, in order.
  static std::vector<engine::Vector2> ScriptMoves(const std::string& path) {
    std::vector<engine::Vector2> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      float t = 0.0f, x = 0.0f, y = 0.0f;
      std::string event;
      int finger = 0;
      if (words >> t >> event >> finger >> x >> y && event == "move") out.emplace_back(x, y);
    }
    return out;
  }
  // Every point of the path between consecutive moves, `step` pixels apart.
  static int UnpaintedAlong(const std::vector<engine::Vector2>& moves, std::size_t from, std::size_t to) {
    int missing = 0;
    for (std::size_t i = from; i + 1 < to; ++i) {
      const engine::Vector2 a = moves[i], b = moves[i + 1];
      const int n = std::max(1, static_cast<int>(glm::length(b - a) / 2.0f));
      for (int k = 0; k <= n; ++k) {
        const engine::Vector2 p = glm::mix(a, b, static_cast<float>(k) / n);
        if (!Blue(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)))) {
          ADD_FAILURE() << "no paint at " << p.x << "," << p.y;
          ++missing;
        }
      }
    }
    return missing;
  }

  engine::AssetBundle* bundle = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(PaintSceneTest, TheScriptedStrokePaintsAnUnbrokenLineOnTheTurnedPotAndProgressRises) {
  auto* pot = On<PaintProgression>("Pot");
  auto* plain = On<PaintProgression>("Plain Pot");
  ASSERT_TRUE(pot && plain);
  const std::string path = std::string(CRAFT_SOURCE_DIR) + "/content/input/paint_stroke.txt";
  const std::vector<engine::Vector2> moves = ScriptMoves(path);
  ASSERT_EQ(moves.size(), 36u + 4u);
  auto script = engine::ScriptedInput::LoadFile(path);
  ASSERT_TRUE(script);
  engine::Input::AddSource(script);
  StepSeconds(0.4);
  Capture("paint_test_before.png");
  EXPECT_EQ(pot->ComputeProgressSUPERMEGASLOW(), 0.0f);
  for (const engine::Vector2& p : moves) EXPECT_FALSE(Blue(Pixel(static_cast<int>(p.x), static_cast<int>(p.y))));

  // The wave is drawn and lifted.
  StepSeconds(3.4);
  const float midway = pot->ComputeProgressSUPERMEGASLOW();
  Capture("paint_test_midway.png");
  EXPECT_EQ(UnpaintedAlong(moves, 0, 36), 0);
  // The quick flick.
  StepSeconds(2.4);
  Capture("paint_test_after.png");
  const float after = pot->ComputeProgressSUPERMEGASLOW();
  EXPECT_GT(midway, 0.0f);
  EXPECT_GT(after, midway);
  EXPECT_LT(after, 1.0f);
  EXPECT_EQ(UnpaintedAlong(moves, 36, 40), 0);

  EXPECT_EQ(plain->ComputeProgressSUPERMEGASLOW(), 0.0f);
  EXPECT_TRUE(Logged(LogLevel::Error,
                     "DESIGN> PaintProgression on 'Plain Pot': the mask '_Mask' marks no vertex as paintable"));
  EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
}

}  // namespace
