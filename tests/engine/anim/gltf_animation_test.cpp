// glTF animations: each channel lands in engine space as a clip curve on the
// node's path (weights as one blend-shape curve each), and a channel with
// inconsistent samplers is logged and left out while the rest loads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/gltf_animation.h"
#include "engine/core/log.h"
#include "fuzz/gltf_builder.h"
#include "testing/test_world.h"

namespace {

using engine::AnimationClip;
using engine::ClipCurve;
using nlohmann::json;

class GltfAnimationTest : public testing_support::TestWorld {};

const ClipCurve* Find(const AnimationClip& clip, const std::string& path, const std::string& property) {
  for (const ClipCurve& c : clip.curves)
    if (c.path == path && c.property == property) return &c;
  return nullptr;
}

TEST_F(GltfAnimationTest, ChannelsBecomeCurvesInEngineSpaceAndBadOnesAreLeftOut) {
  fixtures::GltfBuilder b;
  const int positions = b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  const int morph = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  b.doc["meshes"] = {{{"extras", {{"targetNames", {"Smile", "Frown"}}}},
                      {"primitives", {{{"attributes", {{"POSITION", positions}}},
                                       {"targets", {{{"POSITION", morph}}, {{"POSITION", morph}}}}}}}}};
  // Root "Hips" with a child "Leg"; "Face" shows the mesh.
  b.doc["nodes"] = {{{"name", "Hips"}, {"children", {1}}}, {{"name", "Leg"}}, {{"name", "Face"}, {"mesh", 0}}};
  b.doc["scenes"] = {{{"nodes", {0, 2}}}};
  const int t2 = b.Floats({0, 1}, "SCALAR", 1);
  const int t3 = b.Floats({0, 0.5f, 1}, "SCALAR", 1);
  const int translations = b.Floats({0, 0, 1, 0, 0, 3}, "VEC3", 3);
  const int rotations = b.Floats({0, 0, 0, 1, 0.6f, 0, 0, 0.8f}, "VEC4", 4);
  // Cubic: in-tangent, value, out-tangent for each of two keys.
  const int scales = b.Floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}, "VEC3", 3);
  const int weights = b.Floats({0, 1, 0.5f, 0.25f}, "SCALAR", 1);  // two keys of two weights
  const int tooFew = b.Floats({0, 0, 0, 1, 1, 1}, "VEC3", 3);      // two values for three keys
  b.doc["animations"] = {{{"name", "Walk"},
                          {"samplers", {{{"input", t2}, {"output", translations}},
                                        {{"input", t2}, {"output", rotations}, {"interpolation", "STEP"}},
                                        {{"input", t2}, {"output", scales}, {"interpolation", "CUBICSPLINE"}},
                                        {{"input", t2}, {"output", weights}},
                                        {{"input", t3}, {"output", tooFew}}}},
                          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
                                        {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                                        {{"sampler", 2}, {"target", {{"node", 0}, {"path", "scale"}}}},
                                        {{"sampler", 3}, {"target", {{"node", 2}, {"path", "weights"}}}},
                                        {{"sampler", 4}, {"target", {{"node", 0}, {"path", "translation"}}}},
                                        {{"sampler", 0}, {"target", {{"node", 7}, {"path", "translation"}}}}}}}};
  engine::GltfModel model;
  ASSERT_TRUE(engine::LoadGltf(b.Gltf(), "walker.gltf", model));
  EXPECT_EQ(Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(Logged(engine::LogLevel::Error,
                     "walker.gltf: animation 0 'Walk' channel 4: its sampler has 3 key times but 6 values (9 expected); it is left out"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error,
                     "walker.gltf: animation 0 'Walk' channel 5: it targets node 7, which does not exist; it is left out"));

  const auto clips = engine::ClipsFromGltf(model, "walker");
  ASSERT_EQ(clips.size(), 1u);
  const AnimationClip& clip = *clips[0];
  EXPECT_EQ(clip.name(), "Walk");
  ASSERT_EQ(clip.curves.size(), 5u);  // translation, rotation, scale, two weights
  float v[4];
  const ClipCurve* move = Find(clip, "Hips/Leg", "localPosition");
  ASSERT_TRUE(move);
  AnimationClip::Evaluate(*move, 0.5f, v);
  EXPECT_FLOAT_EQ(v[2], -2.0f);  // z mirrored
  const ClipCurve* turn = Find(clip, "Hips/Leg", "localRotation");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->interpolation, engine::ClipInterpolation::Step);
  AnimationClip::Evaluate(*turn, 1.0f, v);
  EXPECT_FLOAT_EQ(v[0], -0.6f);  // (x, y, z, w) -> (-x, -y, z, w)
  EXPECT_FLOAT_EQ(v[3], 0.8f);
  const ClipCurve* grow = Find(clip, "Hips", "localScale");
  ASSERT_TRUE(grow);
  AnimationClip::Evaluate(*grow, 0.5f, v);
  EXPECT_FLOAT_EQ(v[0], 1.5f);  // flat tangents: the middle of an ease
  const ClipCurve* frown = Find(clip, "Face", "blendShape.Frown");
  ASSERT_TRUE(frown);
  AnimationClip::Evaluate(*frown, 1.0f, v);
  EXPECT_FLOAT_EQ(v[0], 25.0f);  // weights 0..1 become 0..100
}

}  // namespace
