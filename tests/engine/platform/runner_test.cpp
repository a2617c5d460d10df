/*
 * Runs small worlds headless through the runner and checks what is left afterwards: exit code,
 * frame count, saved prefs, log and pictures. A run goes in a fixed order: options, Setup, then
 * Run with a callback that builds the scene, then the checks, then World::Reset. The second half
 * plays one scene twice, once drawing every frame and once drawing on demand, and expects the same
 * pictures from fewer draws. The world and the screen size are global, so each run starts by
 * resetting the world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/platform/runner.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// Asks to quit in its third Update, far inside the budget of 100 frames. The frame that asks still
// counts, so the run ends at 3.
class QuitsEarly : public Behaviour {
  ENGINE_COMPONENT(QuitsEarly)

 public:
  int updates = 0;
  bool sawQuit = false;
  void Update() override {
    if (++updates == 3) Application::Quit(0);
  }
  void OnApplicationQuit() override { sawQuit = true; }
};

TEST(Runner, RunsTheBudgetStopsOnQuitAndSavesPrefsOnTheWayOut) {
  char pattern[] = "/tmp/craft-runner-XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a string
  // literal.
  std::string dir = mkdtemp(pattern);
  World::Reset();
  RunOptions options;
  options.headless = true;
  options.frames = 100;
  options.persistentDir = dir;
  options.screenshots.push_back({50, "never.png"});
  Log::StartCapture();
  Runner runner(options);
  runner.Setup();
  PlayerPrefs::ResetForTests();
  QuitsEarly* q = nullptr;
  int code = runner.Run([&] {
    // The component is created inside Run but read after it, so the world may be reset only once
    // the checks are done.
    q = GameObject::Create("q")->AddComponent<QuitsEarly>();
    PlayerPrefs::SetInt("lev", 3);
  });
  // The screenshot of frame 50 was never reached: said, and the exit code says so.
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Warning,
                                    "Screenshot of frame 50 not written to never.png: the run ended after frame 3"));
  EXPECT_EQ(runner.framesRun(), 3);
  EXPECT_TRUE(q->sawQuit);
  EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
  // Reads the prefs again from disk, so the 3 below shows what was saved and not what was still in
  // memory.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("lev"), 3);
  World::Reset();
  Application::ResetForTests();
  Log::StopCapture();
  std::filesystem::remove_all(dir);
}

}  // namespace

// Headless runs draw the screen only on frames whose picture is read.
namespace screen_reads {

// Makes every frame's picture differ: the object's position adds up from frame to frame, while the
// image's alpha follows the frame count through 0.0 to 0.7. A run that skipped updates along with
// the drawing would end up with another picture.
class Drifts : public Behaviour {
  ENGINE_COMPONENT(Drifts)

 public:
  // Assigned late, when the panel exists; Update leaves the tint alone while this is null.
  Image* image = nullptr;
  void Update() override {
    transform()->set_position(transform()->position() + Vector3(0.15f, 0.05f, 0.0f));
    if (image) image->set_color(Color(0.2f, 0.9f, 0.4f, 0.1f * static_cast<float>(Time::frameCount() % 8)));
  }
};

struct Counts {
  int screenCamera = 0;
  int textureCamera = 0;
};

// Holds copies, not pointers into the world, because RunScene resets the world before it returns.
struct RunResult {
  std::vector<std::uint8_t> shot;   // the --screenshot file
  std::vector<Color32> lastScreen;  // the screen read after the run
  Counts drawn;
  bool cubeVisible = false;
};

RunResult RunScene(bool everyFrame, const std::string& dir) {
  World::Reset();
  Screen::SetResolution(48, 64);
  RunOptions options;
  options.headless = true;
  options.frames = 6;
  options.renderEveryFrame = everyFrame;
  options.persistentDir = dir;
  // A file name per mode keeps the second run from overwriting, or being judged by, the first
  // run's screenshot.
  const std::string path = dir + (everyFrame ? "/every.png" : "/lazy.png");
  options.screenshots.push_back({4, path});
  Runner runner(options);
  runner.Setup();
  RunResult result;
  Camera* screenCamera = nullptr;
  Camera* textureCamera = nullptr;
  MeshRenderer* cube = nullptr;
  // The hook goes with the world it was added in.
  Texture2D* owner = World::Get().CreateAsset<Texture2D>(1, 1);
  // Added before the cameras exist: the lambda holds the pointers by reference and compares their
  // values when a camera has drawn. It also refers to locals of this function, so the world must
  // be reset before they go out of scope.
  Camera::onPostRender().Add(
      [&](Camera* c) {
        if (c == screenCamera) ++result.drawn.screenCamera;
        if (c == textureCamera) ++result.drawn.textureCamera;
      },
      owner);
  runner.Run([&] {
    Mesh* mesh = World::Get().CreateAsset<Mesh>("quad");
    mesh->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    mesh->RecalculateNormals();
    Material* mat = World::Get().CreateAsset<Material>(Shader::Find("Unlit/Color"));
    mat->set_color(Color(0.9f, 0.5f, 0.1f));
    GameObject* go = GameObject::Create("Cube");
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    cube = go->AddComponent<MeshRenderer>();
    cube->set_sharedMaterial(mat);
    Drifts* drift = go->AddComponent<Drifts>();
    GameObject* cam = GameObject::Create("Main Camera");
    // From 6 units away with the default 60 degree view, the camera sees about 3.46 units up and
    // 2.6 to the side at 48 x 64. After six steps the quad's right edge is at 1 + 6 * 0.15 = 1.9,
    // still in the picture.
    cam->transform()->set_position(Vector3(0, 0, -6));
    screenCamera = cam->AddComponent<Camera>();
    screenCamera->set_clearFlags(CameraClearFlags::SolidColor);
    screenCamera->set_backgroundColor(Color(0.1f, 0.1f, 0.3f));
    GameObject* rtCam = GameObject::Create("Texture Camera");
    rtCam->transform()->set_position(Vector3(0, 0, -6));
    textureCamera = rtCam->AddComponent<Camera>();
    textureCamera->set_targetTexture(World::Get().CreateAsset<RenderTexture>(16, 16, 24));
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel");
    RectTransform* rt = RectTransform::Ensure(panel);
    rt->SetParent(canvas->transform(), false);
    rt->set_sizeDelta(Vector2(20, 30));
    drift->image = panel->AddComponent<Image>();
  });
  std::ifstream in(path, std::ios::binary);
  result.shot.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Read before the screen is, so the drawing that the read may start can't be what made the cube
  // visible.
  result.cubeVisible = cube->isVisible();
  // May draw the last frame now, which runs the hook and raises the count in result.drawn.
  std::span<const Color32> screen = RenderPipeline::screenForReading()->texels();
  result.lastScreen.assign(screen.begin(), screen.end());
  World::Reset();
  return result;
}

TEST(Runner, HeadlessRunsDrawOnlyTheFramesThatAreReadAndTheyMatchDrawingEveryFrame) {
  char pattern[] = "/tmp/craft-runner-XXXXXX";
  std::string dir = mkdtemp(pattern);
  RunResult every = RunScene(true, dir);
  RunResult lazy = RunScene(false, dir);
  // A file that can't be opened reads as no bytes, and two empty screenshots would compare equal.
  ASSERT_FALSE(every.shot.empty());
  EXPECT_TRUE(lazy.shot == every.shot) << "the screenshot of frame 4 differs";
  // Read after the run, the undrawn last frame is drawn on demand.
  EXPECT_TRUE(lazy.lastScreen == every.lastScreen);
  // One for each of the 6 frames; the read afterwards finds frame 6 already drawn and adds none.
  EXPECT_EQ(every.drawn.screenCamera, 6);
  EXPECT_EQ(lazy.drawn.screenCamera, 2);  // frame 4 and the read afterwards
  // Render textures are always drawn, and the screen's cameras still see.
  EXPECT_EQ(lazy.drawn.textureCamera, 6);
  EXPECT_TRUE(lazy.cubeVisible);
  std::filesystem::remove_all(dir);
}

}  // namespace screen_reads
