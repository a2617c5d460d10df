// The effects together in one small scene: a burst of coins flying up and
// bouncing on the floor, a trail behind a circling object, a "+25" rising
// and fading, and an outlined item; frames compared with stored pictures.
// Run with CRAFT_UPDATE_GOLDEN=1 to write them afresh (then look at them).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/game_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_outline.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/font.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

const std::string kGolden = std::string(CRAFT_SOURCE_DIR) + "/tests/engine/ui/golden/";

// A gold coin seen face on: a rim, a face and a glint, transparent outside.
Texture2D* CoinTexture() {
  const int n = 32;
  Texture2D* t = World::Get().CreateAsset<Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres are mapped to -1 to 1: x = 0 gives 0.5 / 32 * 2 - 1 = -0.96875 and x = 31
      // gives 0.96875, so the disc of radius 1 sits centrally in the texture.
      float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      Color c(0, 0, 0, 0);
      // Later tests paint over earlier ones, so the order matters: r = 0.45 is first rim, then
      // face, then ring. The glint's centre is about 0.46 from the middle, on the ring, so it must
      // come last.
      if (r < 1.0f) c = Color(0.75f, 0.5f, 0.08f, 1.0f);            // rim
      if (r < 0.78f) c = Color(1.0f, 0.78f, 0.2f, 1.0f);            // face
      if (r < 0.5f && r > 0.38f) c = Color(0.86f, 0.6f, 0.12f, 1);  // the stamped ring
      if (std::hypot(dx + 0.3f, dy - 0.35f) < 0.16f) c = Color(1.0f, 0.97f, 0.8f, 1.0f);  // glint
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

// Builds a box centred on the origin with four vertices of its own for each face, 24 in all, so no
// vertex is shared between faces and the computed normals stay flat.
Mesh* Box(float sx, float sy, float sz) {
  Mesh* m = World::Get().CreateAsset<Mesh>("box");
  std::vector<Vector3> v;
  std::vector<int> t;
  // Each row is an outward normal and two edge directions. The cross product of the two is the
  // reversed normal in all six rows, which makes the triangles wind the same way seen from
  // outside; swapping two edges would turn that face round.
  const Vector3 axes[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                              {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const Vector3 h(sx * 0.5f, sy * 0.5f, sz * 0.5f);
  for (const auto& f : axes) {
    int base = static_cast<int>(v.size());
    // The corners go round the face, and the half sizes scale them: for the 30 x 0.2 x 30 floor
    // the first is (-1, -1, -1) scaled to (-15, -0.1, -15).
    for (Vector3 c : {f[0] - f[1] - f[2], f[0] - f[1] + f[2], f[0] + f[1] + f[2], f[0] + f[1] - f[2]}) v.push_back(c * h);
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->set_vertices(v);
  m->set_triangles(t);
  m->RecalculateNormals();
  return m;
}

GameObject* Solid(const char* name, Mesh* mesh, Material* material, Vector3 position) {
  GameObject* go = GameObject::Create(name);
  go->transform()->set_position(position);
  go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
  go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
  return go;
}

// Builds the whole scene in SetUp and keeps pointers to the three parts the test drives: it plays
// the coins, moves the ball frame by frame and shows the text. The code here steps no frames
// itself; the test does that and keeps the count.
class EffectsScene : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    ASSERT_TRUE(Screen::SetResolution(180, 320));
    RegisterGameShaders();
    Physics::set_gravity(Vector3(0, -9.81f, 0));
    RenderSettings::set_ambientLight(Color(0.45f, 0.45f, 0.5f, 1));

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->set_tag("MainCamera");
    camGo->transform()->set_position(Vector3(0, 3.2f, -6.5f));
    camGo->transform()->LookAt(Vector3(0, 1.1f, 0.5f));
    Camera* cam = camGo->AddComponent<Camera>();
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color(0.55f, 0.75f, 0.95f, 1));
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_eulerAngles(Vector3(50, -30, 0));
    sun->AddComponent<Light>()->set_intensity(0.8f);

    Material* floorMat = World::Get().CreateAsset<Material>(Shader::Find("Standard"));
    floorMat->set_color(Color(0.85f, 0.78f, 0.65f, 1));
    // Centred at y = -0.1 and 0.2 thick, the floor has its top at y = 0, the height of the
    // collision plane and of the final check on the coins.
    GameObject* floor = Solid("Floor", Box(30, 0.2f, 30), floorMat, Vector3(0, -0.1f, 8));
    GameObject* plane = GameObject::Create("Floor Plane");  // the collision plane, on the floor's top

    // Fifty coins thrown up from the left, bouncing on the floor.
    GameObject* coinsGo = GameObject::Create("Coins");
    coinsGo->transform()->set_position(Vector3(-0.7f, 0.2f, 0));
    coins = coinsGo->AddComponent<ParticleSystem>();
    coins->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // A fixed seed, since the speeds, sizes and rotations below are drawn from ranges and the
    // stored pictures need the same coins on each run.
    coins->useAutoRandomSeed = false;
    coins->randomSeed = 2024;
    coins->main.duration = 2.0f;
    coins->main.loop = false;
    // Longer than the 80 frames of the test, about 1.33 s, so no coin dies before the final count
    // of 50.
    coins->main.startLifetime = 4.0f;
    coins->main.startSpeed = MinMaxCurve(4.0f, 6.5f);
    coins->main.startSize = MinMaxCurve(0.22f, 0.3f);
    coins->main.startRotation = MinMaxCurve(0.0f, 360.0f);
    coins->main.gravityModifier = 1.0f;
    coins->main.simulationSpace = ParticleSystemSimulationSpace::World;
    coins->emission.rateOverTime = 0.0f;
    coins->emission.SetBursts({ParticleSystem::Burst(0.0f, 50.0f)});
    coins->shape.shapeType = ParticleSystemShapeType::Cone;
    coins->shape.angle = 15.0f;
    coins->shape.radius = 0.15f;
    coins->shape.rotation = Vector3(-90, 0, 0);  // the cone opens upward
    coins->collision.enabled = true;
    coins->collision.SetPlane(0, plane->transform());
    coins->collision.bounce = 0.45f;
    coins->collision.dampen = 0.1f;
    auto* coinDraw = coinsGo->AddComponent<ParticleSystemRenderer>();
    Material* coinMat = World::Get().CreateAsset<Material>(Shader::Find("Particles/Standard Unlit"));
    coinMat->set_mainTexture(CoinTexture());
    coinDraw->set_sharedMaterial(coinMat);

    // A ball circling on the right leaves a trail.
    Material* ballMat = World::Get().CreateAsset<Material>(Shader::Find("Standard"));
    ballMat->set_color(Color(0.2f, 0.5f, 1.0f, 1));
    ball = Solid("Ball", Box(0.25f, 0.25f, 0.25f), ballMat, Vector3(0));
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->minVertexDistance = 0.05f;
    trail->widthCurve = AnimationCurve::Linear(0.0f, 0.3f, 1.0f, 0.05f);
    Gradient g;
    g.SetKeys({{Color(0.1f, 0.75f, 1.0f), 0.0f}, {Color(0.7f, 0.3f, 1.0f), 1.0f}}, {{1.0f, 0.0f}, {0.2f, 1.0f}});
    trail->colorGradient = g;
    MoveBall(0.0f);

    // The outlined item: a lit orange block, turned.
    Material* itemMat = World::Get().CreateAsset<Material>(Shader::Find("Custom/Paintable"));
    itemMat->set_color(Color(1.0f, 0.55f, 0.25f, 1));
    itemMat->SetFloat("_Glossiness", 0.6f);
    GameObject* item = Solid("Item", Box(0.9f, 0.9f, 0.9f), itemMat, Vector3(0.5f, 0.45f, 1.2f));
    item->transform()->set_eulerAngles(Vector3(0, 35, 0));
    auto* outline = item->AddComponent<MeshOutline>();
    outline->set_outlineColor(Color(1, 1, 1, 1));
    outline->set_outlineWidth(2.5f);

    // The "+25" over the item.
    texts = GameObject::Create("Floating Texts")->AddComponent<FloatingTextManager>();
    FloatingTextStyle style;
    style.color = Color(1.0f, 0.85f, 0.2f, 1);
    style.fontSize = 28;
    style.rise = 0.8f;
    // 1.2 s is 72 frames at 60 a second, so the text is still up at frames 12 and 36 and is gone
    // by frame 80.
    style.duration = 1.2f;
    style.fadeStart = 0.4f;
    style.outlineWidth = 2.0f;
    texts->styles = {style};
    (void)floor;
  }

  // Places the ball from the time alone, without adding up steps, so a frame number fixes its
  // position. The circle has radius 0.45 around (0.9, 2.0) and takes 2 pi / 5, about 1.26 s; at t
  // = 0.2 the ball is near (1.14, 2.38).
  void MoveBall(float t) {
    ball->transform()->set_position(Vector3(0.9f + 0.45f * std::cos(t * 5.0f), 2.0f + 0.45f * std::sin(t * 5.0f), 0.3f));
  }

  ParticleSystem* coins = nullptr;
  GameObject* ball = nullptr;
  FloatingTextManager* texts = nullptr;
};

TEST_F(EffectsScene, CoinsTrailTextAndOutlineAtThreeFrames) {
  if (!Font::GetDefault()) GTEST_SKIP() << "no default font on this machine";
  coins->Play();
  texts->Show(0, Vector3(0.5f, 1.3f, 1.2f), "+25");
  int frame = 0;
  // Steps up to and including frame until, moving the ball before each step. It can't go back, so
  // the shots have to be listed in rising order.
  auto run = [&](int until) {
    while (frame < until) {
      ++frame;
      MoveBall(static_cast<float>(frame) / 60.0f);
      ui::StepFrame(1.0 / 60.0);
    }
  };
  struct Shot {
    int frame;
    const char* name;
  };
  for (Shot s : {Shot{12, "effects_frame12.png"}, Shot{36, "effects_frame36.png"}, Shot{80, "effects_frame80.png"}}) {
    SCOPED_TRACE(s.name);
    // Screenshot steps a frame itself, so run stops one short: for shot 12 it steps 11 frames and
    // the screenshot makes the twelfth. The next run continues at 13.
    run(s.frame - 1);
    ++frame;
    MoveBall(static_cast<float>(frame) / 60.0f);
    ImageData shot = ui::Screenshot(1.0 / 60.0);
    EXPECT_TRUE(ui::MatchesGolden(shot, kGolden + s.name, 8, 0.004));
    if (s.frame == 12) {
      EXPECT_EQ(coins->particleCount(), 50);
    }
  }
  // By frame 80 the coins have come down onto the floor, none below it.
  std::vector<Particle> live;
  coins->GetParticles(live);
  ASSERT_EQ(live.size(), 50u);
  for (const Particle& p : live) EXPECT_GE(p.position.y, -0.01f);
  EXPECT_EQ(texts->activeCount(), 0) << "the +25 is gone after its 1.2 s";
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

}  // namespace
