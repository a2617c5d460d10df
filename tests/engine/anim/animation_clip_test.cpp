// Clip sampling for each interpolation, wrapping, bad curves, and events
// that fire once per loop even when a frame steps over them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim_test_support.h"
#include "engine/anim/animation_bindings.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip_events.h"
#include "engine/core/game_object.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/type_registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "testing/test_world.h"

namespace {

using engine::AnimationClip;
using engine::ClipCurve;
using engine::ClipInterpolation;
using engine::Vector3;

class AnimationClipTest : public testing_support::TestWorld {};

TEST_F(AnimationClipTest, SamplesAtAndBetweenKeysForEachInterpolation) {
  // Each key holds three values, x, y and z. Only x changes, to 0, 10 and 20, so a case needs to
  // check one number.
  ClipCurve step{"", "localPosition", ClipInterpolation::Step, {0, 1, 2}, {0, 0, 0, 10, 0, 0, 20, 0, 0}};
  ClipCurve linear = step;
  linear.interpolation = ClipInterpolation::Linear;
  // Cubic spline keys: in-tangent, value, out-tangent. Zero tangents give an
  // ease (smoothstep) between the values; slope 10 tangents give a straight line.
  ClipCurve flat{"", "localPosition", ClipInterpolation::CubicSpline, {0, 1},
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, /*key 1*/ 0, 0, 0, 10, 0, 0, 0, 0, 0}};
  ClipCurve sloped{"", "localPosition", ClipInterpolation::CubicSpline, {0, 1},
                   {10, 0, 0, 0, 0, 0, 10, 0, 0, /*key 1*/ 10, 0, 0, 10, 0, 0, 10, 0, 0}};
  struct Case {
    const ClipCurve* curve;
    float time;
    float x;
  };
  // A step curve holds 0 until time 1 is reached exactly, and times outside the keys take the
  // nearest end's value. Linear at 1.25 is a quarter of the way from 10 to 20, so 12.5. The flat
  // spline at 0.25 gives 10 * (0.1875 - 0.03125) = 1.5625, below the straight line's 2.5.
  const Case cases[] = {
      {&step, 0.0f, 0},    {&step, 0.99f, 0},  {&step, 1.0f, 10},   {&step, 1.5f, 10},    {&step, 5.0f, 20},
      {&linear, -1.0f, 0}, {&linear, 0.5f, 5}, {&linear, 1.0f, 10}, {&linear, 1.25f, 12.5f},
      {&flat, 0.25f, 10 * (3 * 0.0625f - 2 * 0.015625f)},  {&flat, 0.5f, 5}, {&flat, 1.0f, 10},
      {&sloped, 0.25f, 2.5f}, {&sloped, 0.75f, 7.5f},
  };
  for (const Case& c : cases) {
    std::string problem;
    // Evaluate is handed only curves that have passed Check, which is the order the bindings keep
    // as well: a curve that fails is left out before sampling.
    ASSERT_TRUE(AnimationClip::Check(*c.curve, &problem)) << problem;
    // Four floats leave room for the widest values, rotations and colours. A position uses the
    // first three.
    float out[4] = {};
    AnimationClip::Evaluate(*c.curve, c.time, out);
    EXPECT_NEAR(out[0], c.x, 1e-4f) << static_cast<int>(c.curve->interpolation) << " at " << c.time;
  }
}

TEST_F(AnimationClipTest, RotationsInterpolateAlongTheShorterArc) {
  const engine::Quaternion a = engine::Quat::Euler(0, 0, 0);
  const engine::Quaternion b = engine::Quat::Euler(0, 90, 0);
  // b stored with the opposite sign: the same rotation, the long way round.
  ClipCurve c{"", "localRotation", ClipInterpolation::Linear, {0, 1}, {a.x, a.y, a.z, a.w, -b.x, -b.y, -b.z, -b.w}};
  float q[4];
  AnimationClip::Evaluate(c, 0.5f, q);
  // The curve stores x, y, z, w, but this constructor takes w first.
  const engine::Quaternion mid(q[3], q[0], q[1], q[2]);
  // Blending straight towards the negated values would end at -135 degrees instead of 45, so the
  // sign has to be turned before the blend.
  EXPECT_NEAR(engine::Quat::Angle(mid, engine::Quat::Euler(0, 45, 0)), 0.0f, 0.1f);
  // A plain blend of two unit quaternions is shorter than 1, so the result must have been brought
  // back to unit length.
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
}

TEST_F(AnimationClipTest, WrapModes) {
  struct Case {
    engine::WrapMode mode;
    float time, shown;
  };
  // The clip is 2 s long. Loop takes 2.5 to 0.5 and brings -0.25 round to 1.75. PingPong repeats
  // every 4 s and runs backwards in the second half, so 2.5 shows 4 - 2.5 = 1.5 and 4.5 is 0.5
  // again.
  for (const Case& c : {Case{engine::WrapMode::Loop, 2.5f, 0.5f}, Case{engine::WrapMode::Loop, -0.25f, 1.75f},
                        Case{engine::WrapMode::Clamp, 2.5f, 2.0f}, Case{engine::WrapMode::Clamp, -1.0f, 0.0f},
                        Case{engine::WrapMode::PingPong, 2.5f, 1.5f}, Case{engine::WrapMode::PingPong, 4.5f, 0.5f}})
    EXPECT_NEAR(AnimationClip::Wrap(c.time, 2.0f, c.mode), c.shown, 1e-5f) << static_cast<int>(c.mode) << " " << c.time;
}

TEST_F(AnimationClipTest, BadCurvesAreLoggedOnceAndTheRestPlays) {
  // Curve 0 is the good one from MoveClip. The four added below are numbered 1 to 4 in the log,
  // each with a different fault.
  auto* clip = anim_tests::MoveClip("wave", "Arm", 2.0f);
  clip->curves.push_back({"Arm", "localScale", ClipInterpolation::Linear, {0, 1}, {1, 1, 1}});  // too few values
  clip->curves.push_back({"Arm", "localRotation", ClipInterpolation::Linear, {1, 0}, {0, 0, 0, 1, 0, 0, 0, 1}});
  clip->curves.push_back({"Arm", "wobble", ClipInterpolation::Linear, {0}, {1}});
  clip->curves.push_back({"Nobody", "localPosition", ClipInterpolation::Linear, {0}, {1, 1, 1}});
  engine::GameObject* root = engine::GameObject::Create("body");
  engine::GameObject* arm = engine::GameObject::Create("Arm");
  // Paths are resolved from the bound root, so the arm must be its child before Bind runs.
  arm->transform()->SetParent(root->transform(), false);

  engine::AnimationBindings bindings;
  bindings.Bind(root, clip, "test");
  bindings.Bind(root, clip, "test");  // again: nothing more is logged
  // One error for each bad curve, although the clip was bound twice.
  EXPECT_EQ(Count(engine::LogLevel::Error), 4);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "AnimationClip 'wave': curve 1 ('Arm' localScale) is left out: it has 3 values for 2 keys (6 expected)"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "curve 2 ('Arm' localRotation) is left out: its key times are not in ascending order"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "the property 'wobble' can't be animated"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "test, clip 'wave', curve 4: the path 'Nobody' names no child of body"));

  engine::AnimationPose pose;
  bindings.Sample(clip, 0.5f, pose);
  bindings.Apply(pose);
  // Halfway from 0 to 2 is 1: the good curve still plays on the same object whose other curves
  // were left out.
  EXPECT_NEAR(arm->transform()->localPosition().x, 1.0f, 1e-5f);
}

TEST_F(AnimationClipTest, AnimatesActiveBlendShapesMaterialsAndComponentFields) {
  // The component field: a float of a registered type.
  engine::TypeRegistry::RegisterComponent<engine::Animator>();
  engine::GameObject* root = engine::GameObject::Create("root");
  engine::GameObject* lamp = engine::GameObject::Create("Lamp");
  lamp->transform()->SetParent(root->transform(), false);
  auto* animator = root->AddComponent<engine::Animator>();
  // A skinned face with a blend shape, and a material on it.
  engine::GameObject* face = engine::GameObject::Create("Face");
  face->transform()->SetParent(root->transform(), false);
  engine::MeshData data;
  data.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  data.subMeshes = {{0, 1, 2}};
  auto* mesh = static_cast<engine::Mesh*>(world().AdoptAsset(std::make_unique<engine::Mesh>(data)));
  // A blend shape needs one offset per vertex, and this mesh has three. The frame is registered at
  // weight 100, the weight the curve below ends on.
  const std::vector<Vector3> smile(3, Vector3(0, 0.1f, 0));
  ASSERT_TRUE(mesh->AddBlendShapeFrame("Smile", 100.0f, smile, {}, {}));
  auto* skin = face->AddComponent<engine::SkinnedMeshRenderer>();
  skin->set_sharedMesh(mesh);
  auto* material = static_cast<engine::Material*>(world().AdoptAsset(std::make_unique<engine::Material>()));
  // Gives the shared material a known value, so that a write to it instead of to the renderer's
  // copy would show.
  material->SetFloat("_Glow", 0.0f);
  skin->set_sharedMaterial(material);
  // The test itself owns this clip, unlike those from MoveClip. It is declared before the bindings
  // and so outlives them.
  auto clip = std::make_unique<AnimationClip>();
  clip->curves.push_back({"Lamp", "active", ClipInterpolation::Step, {0, 1}, {1, 0}});
  clip->curves.push_back({"", "Animator.speed", ClipInterpolation::Linear, {0, 1}, {1, 3}});
  clip->curves.push_back({"Face", "blendShape.Smile", ClipInterpolation::Linear, {0, 1}, {0, 100}});
  clip->curves.push_back({"Face", "material._Glow", ClipInterpolation::Linear, {0, 1}, {0, 2}});
  clip->curves.push_back({"Face", "material._Color", ClipInterpolation::Linear, {0, 1}, {1, 1, 1, 1, 1, 0, 0, 1}});
  engine::AnimationBindings bindings;
  bindings.Bind(root, clip.get(), "test");
  engine::AnimationPose pose;
  // At 0.5 the step curve still holds the lamp on, while the linear ones are halfway: speed 2
  // between 1 and 3, weight 50, glow 1, and green 0.5 on its way from 1 to 0.
  bindings.Sample(clip.get(), 0.5f, pose);
  bindings.Apply(pose);
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_NEAR(animator->speed, 2.0f, 1e-5f);
  EXPECT_NEAR(skin->GetBlendShapeWeight(0), 50.0f, 1e-4f);
  EXPECT_NEAR(skin->material()->GetFloat("_Glow"), 1.0f, 1e-5f);
  EXPECT_NEAR(skin->material()->GetColor("_Color").g, 0.5f, 1e-5f);
  EXPECT_EQ(material->GetFloat("_Glow"), 0.0f);  // the renderer's own copy changes, not the shared one
  bindings.Sample(clip.get(), 1.0f, pose);
  bindings.Apply(pose);
  EXPECT_FALSE(lamp->activeSelf());
  // Puts back what the objects held before the clip touched them, not the clip's first key: the
  // lamp is on again and the speed is back at its default of 1.
  bindings.RestoreRest();
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_NEAR(animator->speed, 1.0f, 1e-5f);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

TEST_F(AnimationClipTest, EventsFireOncePerLoopAlsoWhenAFrameStepsOverThem) {
  engine::TypeRegistry::RegisterComponent<anim_tests::EventCounter>();
  auto* looped = anim_tests::MoveClip("loop", "", 1.0f, 1.0f, engine::WrapMode::Loop);
  // The events are listed out of time order on purpose of the cases below: the one at 0.5 stands
  // before the one at 0, and both must still fire.
  looped->events = {{0.5f, "Hit"}, {0.0f, "Other"}};
  auto* once = anim_tests::MoveClip("once", "", 1.0f, 1.0f, engine::WrapMode::Clamp);
  once->events = {{0.5f, "Hit"}};
  struct Case {
    engine::AnimationClip* clip;
    float from, to;
    int hits, others;
  };
  // The times are not wrapped, so one range can cover several loops. From 0.1 to 2.6, Hit falls at
  // 0.5, 1.5 and 2.5 and Other at 1 and 2, since the one at 0 lies before the range. Because the
  // end is left out, an event on the boundary belongs to the next frame alone and can't fire
  // twice. The clamped clip has no later loops, so a range starting at 0.6 finds nothing.
  const Case cases[] = {
      {looped, 0.0f, 0.49f, 0, 1},  // the start's event, not yet the middle's
      {looped, 0.49f, 0.5f, 0, 0},  // [from, to): 0.5 itself waits
      {looped, 0.4f, 0.6f, 1, 0},
      {looped, 0.1f, 2.6f, 3, 2},   // one long frame over two and a half loops
      {looped, 0.6f, 0.6f, 0, 0},
      {once, 0.0f, 5.0f, 1, 0},     // a clamped clip: once however long
      {once, 0.6f, 9.0f, 0, 0},
  };
  for (const Case& c : cases) {
    // A new receiver for each case, so its counts start from zero.
    auto* go = engine::GameObject::Create("receiver");
    auto* counter = go->AddComponent<anim_tests::EventCounter>();
    engine::FireClipEvents(c.clip, c.from, c.to, go, "Animator");
    EXPECT_EQ(counter->hits, c.hits) << c.clip->name() << " " << c.from << ".." << c.to;
    EXPECT_EQ(counter->others, c.others) << c.clip->name() << " " << c.from << ".." << c.to;
  }
  auto* deaf = engine::GameObject::Create("deaf");
  // This object has no component that lists Hit. The event is still reached in the range, and the
  // log names the object, the event and the clip.
  engine::FireClipEvents(once, 0.0f, 1.0f, deaf, "Animator");
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Animator on deaf: animation event 'Hit' of clip 'once' has no receiver"));
}

}  // namespace
