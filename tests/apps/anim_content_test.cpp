// The generated customer and gift box in the animation show-case scene: the
// customer's bones move as it walks, a cross-fade to an idle blends the two
// poses, a trigger waits for its exit time, a timeline scrubbed halfway shows
// its clip's pose, and the glTF clips of the model match the JSON clips made
// from the same keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/anim/playable_director.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/scene_manager.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_types.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using engine::Quaternion;

// Loads the packed bundles and the anim_demo scene, then looks up the customer, its animator and
// one thigh bone for the tests. A failed ASSERT here also keeps the test body from running, so the
// tests use these pointers without checking them again.
class AnimContentTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::RegisterAssetLoaders();
    engine::RegisterRenderTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterUITypes();
    engine::RegisterAnimTypes();
    engine::Application::set_streamingAssetsPath(std::string(CRAFT_BINARY_DIR) + "/data");
    ASSERT_TRUE(engine::Screen::SetResolution(160, 200));
    const std::string bundles = std::string(CRAFT_BINARY_DIR) + "/data/AssetBundles/android/";
    shared = engine::AssetBundle::LoadFromFile(bundles + "shared");
    customerBundle = engine::AssetBundle::LoadFromFile(bundles + "customer_01");
    ASSERT_TRUE(shared && customerBundle);
    ASSERT_TRUE(engine::SceneManager::LoadScene("anim_demo"));
    Step();
    customer = engine::GameObject::Find("Customer");
    ASSERT_TRUE(customer);
    animator = customer->GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    thigh = customer->transform()->Find("Hips/TP L Thigh");
    ASSERT_TRUE(thigh);
  }
  engine::AnimationClip* Clip(engine::AssetBundle* bundle, const std::string& name) {
    return bundle->LoadAsset<engine::AnimationClip>(name);
  }
  // The sampled rotation of a clip's curve on `path` at `time`.
  static Quaternion Sample(const engine::AnimationClip* clip, const std::string& path, float time) {
    for (const engine::ClipCurve& c : clip->curves)
      if (c.path == path && c.property == "localRotation") {
        float q[4];
        // Wrapping the time here lets a caller pass a normalizedTime above 1 multiplied by the
        // clip's length.
        engine::AnimationClip::Evaluate(c, clip->WrapTime(time), q);
        // Evaluate fills q as x, y, z, w, while the constructor takes w first.
        return Quaternion(q[3], q[0], q[1], q[2]);
      }
    // A missing curve also ends here, so the callers first check that the sampled pose is well
    // away from the identity.
    return engine::Quat::Identity();
  }

  engine::AssetBundle* shared = nullptr;
  engine::AssetBundle* customerBundle = nullptr;
  engine::GameObject* customer = nullptr;
  engine::Animator* animator = nullptr;
  engine::Transform* thigh = nullptr;
};

// The stages build on each other: the fade starts from the walking pose, and the trigger is set in
// the idle that the fade led to.
TEST_F(AnimContentTest, TheCustomerWalksThenCrossFadesToAnIdleAndWavesAfterTheExitTime) {
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
  for (const char* state : {"Walking", "Bye", "Refused", "Idle", "IdleWave", "IdleHappy", "IdleNeutral", "IdleUnhappy"})
    EXPECT_TRUE(animator->HasState(0, engine::Animator::StringToHash(state))) << state;
  ASSERT_EQ(animator->parameters().at(0).name, "mirror");

  // Walking: the legs swing and the picture changes from frame to frame.
  animator->Play("Walking", 0, 0.0f);
  const engine::ImageData a = testing_support::ui::Screenshot(0.1);
  const Quaternion legA = thigh->localRotation();
  const engine::ImageData b = testing_support::ui::Screenshot(0.1);
  EXPECT_GT(engine::Quat::Angle(legA, thigh->localRotation()), 5.0f);
  ASSERT_EQ(a.rgba.size(), b.rgba.size());
  int changed = 0;
  // A pixel is four bytes. Only red and green are compared, and a pixel counts as changed when
  // their differences add up to more than 24, such as 15 + 10.
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 24) ++changed;
  EXPECT_GT(changed, 40);

  // A 0.2 s cross-fade to the idle: halfway, the leg is halfway between the
  // walking pose (which goes on under the fade) and the idle's rest.
  const engine::AnimationClip* walk = Clip(shared, "customer_walking");
  ASSERT_TRUE(walk);
  animator->CrossFadeInFixedTime("Idle", 0.2f);
  // Five frames of 0.02 s make 0.1 s, half of the fade.
  StepFrames(5, 0.02);
  ASSERT_TRUE(animator->IsInTransition(0));
  // During a transition the current state is still the one being left, here Walking. Its
  // normalizedTime counts loops, so multiplying by the clip's length gives seconds.
  const float walkTime = animator->GetCurrentAnimatorStateInfo(0).normalizedTime * walk->Length();
  const Quaternion walking = Sample(walk, "Hips/TP L Thigh", walkTime);
  const float full = engine::Quat::Angle(walking, engine::Quat::Identity());
  // The halfway checks below tell something only if the walking pose is clearly away from the
  // identity at this moment.
  ASSERT_GT(full, 4.0f);
  // The leg must be equally far from both poses: with a full angle of 20 degrees, 10 from the
  // identity and 10 from the walking pose, each within 0.5.
  EXPECT_NEAR(engine::Quat::Angle(thigh->localRotation(), engine::Quat::Identity()), full * 0.5f, 0.5f);
  EXPECT_NEAR(engine::Quat::Angle(thigh->localRotation(), walking), full * 0.5f, 0.5f);
  // Six more frames bring the total to 0.22 s, just past the end of the fade.
  StepFrames(6, 0.02);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_LT(engine::Quat::Angle(thigh->localRotation(), engine::Quat::Identity()), 0.01f);

  // The trigger "Wave" leaves the idle only at 0.9 of its loop.
  animator->SetTrigger("Wave");
  float before = 0.0f;
  // Each call that finds no transition stores the idle's time, so `before` ends as the last
  // reading ahead of the exit. That reading below 0.9 and the first one in the transition at 0.9
  // or more show that the trigger waited for that point.
  ASSERT_TRUE(StepUntil([&] {
    if (animator->IsInTransition(0)) return true;
    before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    return false;
  }, 200));
  EXPECT_LT(before, 0.9f);
  EXPECT_GE(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f);
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "IdleWave");
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
}

// Checks that setting the time of a paused director poses the bone at once, before another frame
// runs, and that a frame afterwards does not move it.
TEST_F(AnimContentTest, ATimelineScrubbedHalfwayShowsItsClipsPoseAtThatTime) {
  auto* director = engine::GameObject::Find("Timeline")->GetComponent<engine::PlayableDirector>();
  ASSERT_TRUE(director && director->playableAsset);
  engine::Transform* lid = engine::GameObject::Find("Gift")->transform()->Find("Root/bone_lid");
  ASSERT_TRUE(lid);
  EXPECT_LT(engine::Quat::Angle(lid->localRotation(), engine::Quat::Identity()), 0.01f);  // closed at rest
  director->Pause();
  director->set_time(0.5 * director->duration());  // 0.5 s: 0.25 s into the lid's clip
  const Quaternion expected = Sample(Clip(shared, "gift_open"), "Root/bone_lid", 0.25f);
  // Guards against comparing two resting poses: the sampled lid must be open by more than 45
  // degrees.
  EXPECT_GT(engine::Quat::Angle(expected, engine::Quat::Identity()), 45.0f);
  EXPECT_LT(engine::Quat::Angle(lid->localRotation(), expected), 0.01f);
  Step();  // paused: it stays there
  EXPECT_LT(engine::Quat::Angle(lid->localRotation(), expected), 0.01f);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
}

// Picks the clips out of the model's sub-assets and compares each with its JSON counterpart, curve
// by curve. The curves must also come in the same order, since they are paired by index.
TEST_F(AnimContentTest, TheModelsGltfClipsMatchTheJsonClipsMadeFromTheSameKeys) {
  int compared = 0;
  for (engine::Object* o : customerBundle->LoadAssetWithSubAssets("customer_model")) {
    auto* fromGltf = dynamic_cast<engine::AnimationClip*>(o);
    if (!fromGltf) continue;
    // A clip called Walking, for example, is looked up as customer_walking. The cast to unsigned
    // char matters because tolower is undefined for negative char values.
    std::string file = "customer_" + fromGltf->name();
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const engine::AnimationClip* fromJson = Clip(shared, file);
    ASSERT_TRUE(fromJson) << file;
    ASSERT_EQ(fromGltf->curves.size(), fromJson->curves.size()) << file;
    for (std::size_t i = 0; i < fromJson->curves.size(); ++i) {
      const engine::ClipCurve& g = fromGltf->curves[i];
      const engine::ClipCurve& j = fromJson->curves[i];
      EXPECT_EQ(g.path, j.path);
      EXPECT_EQ(g.property, j.property);
      for (float t = 0.0f; t <= fromJson->Length(); t += 0.07f) {
        // Zeroed, so that a component Evaluate does not fill compares as 0 on both sides.
        float vg[4] = {}, vj[4] = {};
        engine::AnimationClip::Evaluate(g, t, vg);
        engine::AnimationClip::Evaluate(j, t, vj);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(vg[k], vj[k], 1e-5f) << file << " " << j.path << " " << t;
      }
    }
    ++compared;
  }
  // The loop alone would pass if the model had no clips at all, so the number compared is checked
  // too.
  EXPECT_EQ(compared, 8);
}

}  // namespace
