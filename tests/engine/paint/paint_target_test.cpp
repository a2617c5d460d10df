/*
 * Stamps spheres of paint onto a 1 x 1 quad and reads back single texels. PaintSphere takes a
 * brush, a world position and a group; it changes the textures of that group and returns how many
 * texels it changed. For normal map textures the stamps build up heights, from which the normals
 * are made. Expected values follow from the geometry: the quad is centred on the origin, so a
 * stamp there lands in the middle of the texture, and a radius of 0.25 covers 16 of its 64 texels.
 */
#include "engine/paint/paint_target.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/paint/paint_ops.h"
#include "paint_fixture.h"

namespace paint_tests {
namespace {

using engine::LogLevel;
using engine::PaintBlendMode;
using engine::PaintBrush;
using engine::PaintTexture;

// The quad spans -0.5..0.5; texel (x, y) of 64 has its centre at
// ((x + 0.5) / 64 - 0.5, (y + 0.5) / 64 - 0.5).
Vector3 TexelCentre(int x, int y) { return Vector3((x + 0.5f) / 64.0f - 0.5f, (y + 0.5f) / 64.0f - 0.5f, 0.0f); }

// Hardness 0.5 means full strength out to half the radius and a fade from there to the rim.
PaintBrush Red(float radius) {
  PaintBrush b;
  b.color = engine::Color(1, 0, 0, 1);
  b.radius = radius;
  b.hardness = 0.5f;
  return b;
}

TEST_F(PaintTest, TexturesStartTransparentWhiteAndAreBoundToTheRenderersOwnMaterial) {
  engine::GameObject* go = Paintable(QuadMesh());
  // Read before the target is added, because activating the target gives the renderer a material
  // of its own. The paint is bound to that one, so other objects using the shared material don't
  // show it.
  auto* shared = go->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  engine::PaintTarget* target = AddTarget(go);
  ASSERT_EQ(target->textureCount(), 1);
  EXPECT_EQ(Texel(target, 10, 10), Color32(255, 255, 255, 0));
  auto* own = go->GetComponent<engine::MeshRenderer>()->sharedMaterial();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->GetTexture("_Paint"), target->GetPaintTexture(0));
  EXPECT_EQ(shared->GetTexture("_Paint"), nullptr);
}

TEST_F(PaintTest, ASphereHitPaintsTheTexelsWithinItsRadiusWithFalloff) {
  engine::PaintTarget* target = AddTarget(Paintable(QuadMesh()));
  const PaintBrush brush = Red(0.25f);
  const int changed = target->PaintSphere(brush, Vector3(0.0f), 0);
  int inside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float d = glm::length(TexelCentre(x, y));
      const Color32 c = Texel(target, x, y);
      if (d >= 0.25f) {
        EXPECT_EQ(c, Color32(255, 255, 255, 0)) << x << "," << y;
        continue;
      }
      ++inside;
      const float k = brush.Falloff(d);
      EXPECT_NEAR(c.a, 255.0f * k, 1.01f) << x << "," << y;
      // Red laid over transparent white: red stays at 255 while green drops from 255 as the brush
      // gets stronger.
      EXPECT_NEAR(c.g, 255.0f * (1.0f - k), 1.01f) << x << "," << y;
      EXPECT_EQ(c.r, 255);
    }
  // The return value counts the texels strictly within the radius, faint ones near the rim
  // included.
  EXPECT_EQ(changed, inside);
  // Full strength inside the hard half, fading toward the rim.
  EXPECT_EQ(Texel(target, 32, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(brush.Falloff(0.1f), 1.0f);
  EXPECT_GT(brush.Falloff(0.2f), 0.0f);
  EXPECT_LT(brush.Falloff(0.2f), 1.0f);
  EXPECT_EQ(brush.Falloff(0.25f), 0.0f);
}

TEST_F(PaintTest, ASphereUnderAScaledTransformMeasuresInTheWorld) {
  engine::GameObject* go = Paintable(QuadMesh());
  go->transform()->set_localScale(Vector3(2.0f, 1.0f, 1.0f));
  engine::PaintTarget* target = AddTarget(go);
  target->PaintSphere(Red(0.25f), Vector3(0.0f), 0);
  // 0.2 world units to the right is 0.1 of the quad: inside; up, 0.2 is 0.2.
  EXPECT_GT(Texel(target, 32 + 6, 32).a, 0);
  // Texel 41 has its centre 0.148 from the middle of the quad, which the scale turns into 0.297 in
  // the world, outside the radius. Texel 38 above is at 0.102, or 0.203 in the world, and so
  // inside.
  EXPECT_EQ(Texel(target, 32 + 9, 32).a, 0);
  // Height isn't scaled: texel 46 is 0.227 up and inside, texel 49 is 0.273 up and outside.
  EXPECT_GT(Texel(target, 32, 32 + 14).a, 0);
  EXPECT_EQ(Texel(target, 32, 32 + 17).a, 0);
}

TEST_F(PaintTest, RepeatedStampsRaiseAlphaAndSubtractiveErasingLowersIt) {
  engine::PaintTarget* target = AddTarget(Paintable(QuadMesh()));
  PaintBrush soft = Red(0.3f);
  // Low enough that two stamps don't reach full alpha, so the second still has something to add.
  soft.opacity = 0.25f;
  target->PaintSphere(soft, Vector3(0.0f), 0);
  const int once = Texel(target, 32, 32).a;
  target->PaintSphere(soft, Vector3(0.0f), 0);
  const int twice = Texel(target, 32, 32).a;
  EXPECT_GT(once, 0);
  EXPECT_GT(twice, once);

  PaintBrush eraser = Red(0.3f);
  eraser.opacity = 0.1f;
  eraser.blendMode = PaintBlendMode::Subtractive;
  target->PaintSphere(eraser, Vector3(0.0f), 0);
  const Color32 erased = Texel(target, 32, 32);
  // Subtracting takes a fixed amount, 0.1 * 255 = 25.5, and not a share of what is there.
  EXPECT_NEAR(erased.a, twice - 25.5f, 1.0f);
  eraser.opacity = 1.0f;
  target->PaintSphere(eraser, Vector3(0.0f), 0);
  // Taking away more than is left stops at 0 and doesn't wrap around.
  EXPECT_EQ(Texel(target, 32, 32).a, 0);

  // Channel weights pick what is taken away.
  target->PaintSphere(Red(0.3f), Vector3(0.0f), 0);
  // With weight on alpha alone, the red stays and half the alpha goes: 255 - 127.5, rounded to
  // 128.
  eraser.channelWeights = engine::Vector4(0, 0, 0, 0.5f);
  target->PaintSphere(eraser, Vector3(0.0f), 0);
  EXPECT_EQ(Texel(target, 32, 32), Color32(255, 0, 0, 128));
}

TEST_F(PaintTest, PaintGroupsKeepColourAndNormalMapPaintersApart) {
  PaintTexture colour;
  colour.width = colour.height = 64;
  PaintTexture bump;
  bump.propertyName = "_BumpMap";
  bump.group = PaintTexture::kNormalMapGroup;
  bump.normalMap = true;
  bump.width = bump.height = 128;
  engine::PaintTarget* target = AddTarget(Paintable(QuadMesh()), {colour, bump});
  const Color32 flat(128, 128, 255, 255);
  ASSERT_EQ(target->FindPaintTexture("_BumpMap"), target->GetPaintTexture(1));
  EXPECT_EQ(Texel(target, 64, 64, 1), flat);

  // Taking a rectangle also resets it. The textures are dirty from being set up, so both are taken
  // first and the checks below see just what the stamp changed.
  target->TakeDirtyRect(0);
  target->TakeDirtyRect(1);
  target->PaintSphere(Red(0.2f), Vector3(0.0f), 0);
  EXPECT_GT(PaintedCount(target, 0), 0);
  EXPECT_TRUE(target->TakeDirtyRect(1).empty());
  for (float h : target->heights(1)) ASSERT_EQ(h, 0.0f);

  target->Clear();
  // Clearing marks the texture dirty too, so that rectangle must go before the next stamp is
  // checked.
  target->TakeDirtyRect(0);
  target->PaintSphere(Red(0.2f), Vector3(0.0f), PaintTexture::kNormalMapGroup);
  EXPECT_EQ(PaintedCount(target, 0), 0);
  EXPECT_TRUE(target->TakeDirtyRect(0).empty());
  // Heights are stored row by row, one for each texel, so this is texel (64, 64) of the 128 wide
  // map, at the middle of the stamp.
  EXPECT_GT(target->heights(1)[64 + 64 * 128], 0.0f);
}

TEST_F(PaintTest, TheNormalMapOfAPaintedBumpLeansAwayFromItsTop) {
  PaintTexture bump;
  bump.propertyName = "_BumpMap";
  bump.group = PaintTexture::kNormalMapGroup;
  bump.normalMap = true;
  bump.width = bump.height = 64;
  engine::PaintTarget* target = AddTarget(Paintable(QuadMesh()), {bump});
  target->TakeDirtyRect(0);
  PaintBrush brush = Red(0.25f);
  // Without a hard middle the bump slopes all the way from its top to its rim, so the flanks
  // sampled below aren't on a flat plateau.
  brush.hardness = 0.0f;
  target->PaintSphere(brush, Vector3(0.0f), PaintTexture::kNormalMapGroup);

  auto normal = [&](int x, int y) {
    // Undoes the byte encoding, 0..255 to -1..1. A flat 128 comes out as about 0.004, so the
    // checks need some slack.
    const Color32 c = Texel(target, x, y);
    return Vector3(c.r / 127.5f - 1.0f, c.g / 127.5f - 1.0f, c.b / 127.5f - 1.0f);
  };
  // On the bump's left flank the surface faces left (-x), on its right flank
  // right; below it down, above it up. The top and the plain stay flat.
  EXPECT_LT(normal(32 - 8, 32).x, -0.2f);
  // The offsets 8 and 7 are the same distance: the middle lies between texels 31 and 32, and the
  // centres of texels 24 and 39 are both 0.117 away from it.
  EXPECT_GT(normal(32 + 7, 32).x, 0.2f);
  EXPECT_LT(normal(32, 32 - 8).y, -0.2f);
  EXPECT_GT(normal(32, 32 + 7).y, 0.2f);
  EXPECT_NEAR(normal(32 - 8, 32).y, 0.0f, 0.05f);
  EXPECT_GT(normal(32, 32).z, 0.95f);
  EXPECT_EQ(Texel(target, 2, 2), Color32(128, 128, 255, 255));
  // Only the rectangle around the stamp (and its border) was rewritten.
  const engine::TexelRect dirty = target->TakeDirtyRect(0);
  // The radius is 0.25 * 64 = 16 texels. One more is allowed on each side, since a normal depends
  // on its neighbours' heights.
  EXPECT_GE(dirty.x0, 32 - 17);
  EXPECT_LE(dirty.x1, 32 + 17);
  EXPECT_FALSE(dirty.empty());
}

TEST_F(PaintTest, TheTexelMapIsRebuiltOnlyWhenTheMeshChanges) {
  engine::Mesh* mesh = QuadMesh();
  engine::PaintTarget* target = AddTarget(Paintable(mesh));
  target->PaintSphere(Red(0.1f), Vector3(0.0f), 0);
  target->PaintSphere(Red(0.1f), Vector3(0.2f, 0.0f, 0.0f), 0);
  // Two stamps on an unchanged mesh share one map.
  EXPECT_EQ(target->texelMapBuilds(), 1);
  // Moved 1 unit forward: the old point no longer lies on the surface.
  std::vector<Vector3> v = mesh->vertices();
  for (Vector3& p : v) p.z += 1.0f;
  mesh->set_vertices(v);
  target->Clear();
  // The surface is now at z = 1, well beyond a radius of 0.1, so no texel changes. A map still
  // holding the old positions would paint here.
  EXPECT_EQ(target->PaintSphere(Red(0.1f), Vector3(0.0f), 0), 0);
  EXPECT_GT(target->PaintSphere(Red(0.1f), Vector3(0.0f, 0.0f, 1.0f), 0), 0);
  EXPECT_EQ(target->texelMapBuilds(), 2);
}

TEST_F(PaintTest, BadTargetsAreLoggedOnceWithTheObjectsNameAndPaintNothing) {
  // A mesh without texture coordinates.
  engine::Mesh* noUv = world().CreateAsset<engine::Mesh>("bare");
  noUv->set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  noUv->set_triangles(std::vector<int>{0, 1, 2});
  engine::PaintTarget* bare = AddTarget(Paintable(noUv, "Bare"));
  // Painting is tried twice on purpose: the error count at the end shows that the second try
  // doesn't log again.
  EXPECT_EQ(bare->PaintSphere(Red(0.5f), Vector3(0.5f), 0), 0);
  EXPECT_EQ(bare->PaintSphere(Red(0.5f), Vector3(0.5f), 0), 0);
  EXPECT_TRUE(Logged(LogLevel::Error, "PaintTarget on 'Bare': mesh 'bare': the mesh has no texture coordinates"));

  // A texture of size 0.
  PaintTexture empty;
  empty.width = 0;
  engine::PaintTarget* flat = AddTarget(Paintable(QuadMesh(), "Flat"), {empty});
  EXPECT_EQ(flat->PaintSphere(Red(0.5f), Vector3(0.0f), 0), 0);
  EXPECT_EQ(flat->GetPaintTexture(0), nullptr);
  // The height was left at its default, which is where the 512 in the message comes from.
  EXPECT_TRUE(Logged(LogLevel::Error, "PaintTarget on 'Flat': the paint texture '_Paint' has a size of 0x512"));
  EXPECT_EQ(Count(LogLevel::Error), 2);
}

TEST_F(PaintTest, MultiplyingByAMaskKeepsPaintOnlyWhereTheMaskAllows) {
  engine::PaintTarget* target = AddTarget(Paintable(QuadMesh(), "Item"));
  // Full strength reaches out to 1.0, past the quad's corners at about 0.71, so the whole texture
  // turns solid red.
  target->PaintSphere(Red(2.0f), Vector3(0.0f), 0);
  engine::Texture2D* mask = world().CreateAsset<engine::Texture2D>(64, 64);
  // The mask is black throughout and differs in alpha alone, which is set for the right half, x
  // from 32. The red that survives there shows that the mask's alpha is the factor and not its
  // colour.
  std::vector<Color32> m(64 * 64, Color32(0, 0, 0, 0));
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 64; ++x) m[static_cast<std::size_t>(x + 64 * y)] = Color32(0, 0, 0, 255);
  mask->SetPixels32(m);
  ASSERT_TRUE(engine::PaintOps::MultiplyByMask(target->GetPaintTexture(0), mask, "Item"));
  // Outside the mask the colour goes to zero along with the alpha; it doesn't return to the
  // transparent white of an unpainted texel.
  EXPECT_EQ(Texel(target, 10, 10), Color32(0, 0, 0, 0));
  EXPECT_EQ(Texel(target, 40, 10), Color32(255, 0, 0, 255));

  engine::Texture2D* other = world().CreateAsset<engine::Texture2D>(32, 32);
  const Color32 before = Texel(target, 40, 10);
  // A mask of another size is refused and not stretched to fit, and the paint is left as it was.
  EXPECT_FALSE(engine::PaintOps::MultiplyByMask(target->GetPaintTexture(0), other, "Item"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Multiply by mask on 'Item': the mask is 32x32 but the paint is 64x64"));
  EXPECT_EQ(Texel(target, 40, 10), before);
}

}  // namespace
}  // namespace paint_tests
