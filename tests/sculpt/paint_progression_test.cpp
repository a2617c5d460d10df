/*
 * Checks that paint progress is the share of a model's paintable vertices that carry paint. Each
 * vertex looks up one texel of the mask, which decides whether it can be painted, and one of the
 * paint texture, which decides whether it is. The four-vertex model matches a 2 x 2 texture, so
 * each alpha value in a test belongs to one vertex. The paintable set is kept after the first
 * measurement, while the paint is read afresh each time.
 */
#include "sculpt/paint_progression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/paint/paint_shader.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "testing/test_world.h"

namespace {

using engine::Color32;
using engine::LogLevel;

class PaintProgressionTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // Model looks the shader up by name, so it must be registered before any model is made.
    engine::RegisterPaintShader();
  }

  // Four vertices whose texture coordinates land on the four texels of a
  // 2 x 2 texture: (0, 0), (1, 0), (0, 1), (1, 1).
  PaintProgression* Model(engine::Texture* mask, engine::Texture* paint) {
    engine::Mesh* mesh = world().CreateAsset<engine::Mesh>("body");
    mesh->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh->set_uv({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    mesh->set_triangles(std::vector<int>{0, 2, 3, 0, 3, 1});
    engine::GameObject* go = engine::GameObject::Create("Body");
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
    // The field keeps only the material of the latest model; a test that makes two can reach only
    // the second through it.
    material = world().CreateAsset<engine::Material>(engine::Shader::Find(engine::kPaintShaderName));
    material->SetTexture("_Mask", mask);
    material->SetTexture("_Paint", paint);
    go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(material);
    return go->AddComponent<PaintProgression>();
  }

  // Expects four alphas, bottom row first, each from 0 to 255; a larger value would wrap in the
  // cast.
  engine::Texture2D* Alphas(std::vector<int> alphas) {
    auto* t = world().CreateAsset<engine::Texture2D>(2, 2);
    std::vector<Color32> c;
    for (int a : alphas) c.emplace_back(255, 255, 255, static_cast<std::uint8_t>(a));
    t->SetPixels32(c);
    return t;
  }

  engine::Material* material = nullptr;
};

TEST_F(PaintProgressionTest, CountsPaintableVerticesAtMaskAlpha16AndPaintedOnesAbovePaintAlpha3) {
  // Texel order: (0, 0), (1, 0), (0, 1), (1, 1).
  engine::Texture2D* mask = Alphas({15, 16, 255, 0});
  engine::Texture2D* paint = Alphas({255, 3, 4, 255});
  PaintProgression* progress = Model(mask, paint);
  // The mask admits the vertices with 16 and 255. Of these, paint alpha 3 is too low and 4 is
  // enough, so 1 of 2 is painted; the 255s on the other two vertices do not count.
  EXPECT_FLOAT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 0.5f);
  EXPECT_EQ(progress->numPaintableVertices, 2);
  // Black texels with alpha 4 count as painted, so alpha alone decides and not the colour.
  paint->SetPixels32(std::vector<Color32>{{0, 0, 0, 0}, {0, 0, 0, 4}, {0, 0, 0, 4}, {0, 0, 0, 0}});
  EXPECT_FLOAT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 1.0f);
  // The paintable set is made once: a later mask changes nothing.
  mask->SetPixels32(std::vector<Color32>(4, Color32(0, 0, 0, 255)));
  // Had the mask been read again, all four vertices would be paintable with two painted, giving
  // 0.5.
  EXPECT_FLOAT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 1.0f);
  // A paint texture gone after that measures nothing.
  material->SetTexture("_Paint", nullptr);
  EXPECT_FLOAT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 0.0f);
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

TEST_F(PaintProgressionTest, TexelLookupRoundsHalvesToEvenClampsAndCountsRowsFromTheBottom) {
  std::vector<Color32> pixels(8 * 2);
  // Each pixel stores its own index in red, so the value read back tells which texel was chosen.
  for (int i = 0; i < 16; ++i) pixels[static_cast<std::size_t>(i)] = Color32(static_cast<std::uint8_t>(i), 0, 0, 255);
  struct Case {
    float u, v;
    int index;
  };
  // The coordinate times the size is rounded and then clamped: u = 1 gives 8, held at column 7,
  // and v = 1 gives 2, held at row 1, so the index is 1 * 8 + 0 = 8. Dividing by 8 is exact in
  // float, so the halves really are halves.
  const Case cases[] = {
      {1.0f, 0.0f, 7},          // the last column, not one beyond
      {2.5f / 8.0f, 0.0f, 2},   // 2.5 goes to 2
      {3.5f / 8.0f, 0.0f, 4},   // 3.5 goes to 4
      {0.0f, 1.0f, 8},          // the top row
      {-0.5f, 0.2f, 0},         // clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaintProgression::GetTexturePixel(pixels, 8, 2, c.u, c.v).r, c.index) << c.u << "," << c.v;
  // Pixels that don't hold the texture read as nothing.
  EXPECT_EQ(PaintProgression::GetTexturePixel({}, 8, 2, 0.5f, 0.5f), Color32(0, 0, 0, 0));
  // With a size of 0 there is no column or row to clamp to.
  EXPECT_EQ(PaintProgression::GetTexturePixel(pixels, 0, 0, 0.5f, 0.5f), Color32(0, 0, 0, 0));
}

TEST_F(PaintProgressionTest, ARenderTextureMeasuresLikeAPlainOneAndTheActiveTargetStays) {
  engine::Texture2D* mask = Alphas({255, 255, 255, 255});
  auto* rt = world().CreateAsset<engine::RenderTexture>(2, 2);
  std::span<Color32> buffer = rt->colorBuffer();
  // Texels 0 and 3 are painted, the same two as in the plain texture below, so both models must
  // measure 2 of 4.
  buffer[0] = Color32(0, 0, 0, 200);
  buffer[3] = Color32(0, 0, 0, 200);
  // The span writes straight into the buffer, so the texture has to be told that its content
  // changed.
  rt->MarkChanged();
  auto* other = world().CreateAsset<engine::RenderTexture>(4, 4);
  // A target other than the one measured is active, so a measurement that switches targets without
  // switching back would show.
  engine::RenderTexture::set_active(other);
  PaintProgression* fromRt = Model(mask, rt);
  PaintProgression* fromPlain = Model(mask, Alphas({200, 0, 0, 200}));
  EXPECT_FLOAT_EQ(fromRt->ComputeProgressSUPERMEGASLOW(), 0.5f);
  EXPECT_FLOAT_EQ(fromPlain->ComputeProgressSUPERMEGASLOW(), 0.5f);
  EXPECT_EQ(engine::RenderTexture::active(), other);
  // The active target is shared state, cleared here so that it does not outlast the test.
  engine::RenderTexture::set_active(nullptr);
}

TEST_F(PaintProgressionTest, AMaskWithNothingPaintableMeasuresZeroWithOneDesignError) {
  PaintProgression* progress = Model(Alphas({0, 15, 0, 15}), Alphas({255, 255, 255, 255}));
  // Alpha 15 is just under the limit, so the paintable set is empty; the result must be 0 and not
  // 0 divided by 0.
  EXPECT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 0.0f);
  EXPECT_EQ(progress->ComputeProgressSUPERMEGASLOW(), 0.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> PaintProgression on 'Body': the mask '_Mask' marks no vertex as paintable"));
  // Two measurements give one message. The count comes before the second model, which logs an
  // error of its own.
  EXPECT_EQ(Count(LogLevel::Error), 1);

  // Without a mask texture at all, the same.
  PaintProgression* bare = Model(nullptr, Alphas({255, 255, 255, 255}));
  EXPECT_EQ(bare->ComputeProgressSUPERMEGASLOW(), 0.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "DESIGN> PaintProgression on 'Body': the material has no mask texture '_Mask'"));
}

}  // namespace
