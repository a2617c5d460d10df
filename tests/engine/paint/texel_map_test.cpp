/*
 * Checks the table that links each texel of a paint texture to a point on a mesh's surface. Two
 * hand-made meshes serve as input: a quad whose UVs equal its positions, and a cube with separated
 * UV islands. Build has to succeed before Lookup or ForEachNear can tell anything, hence the
 * ASSERT around it. Expected points are worked out from texel centres, which lie half a texel in
 * from the texel's corner.
 */
#include "engine/paint/texel_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::MeshData;
using engine::TexelMap;
using engine::Vector3;

MeshData Quad() {
  MeshData m;
  m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  m.uv0 = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m.subMeshes = {{0, 1, 2, 0, 2, 3}};
  return m;
}

// A unit cube whose six faces are islands of a 3 x 2 atlas, each inset by
// 8 texels of a 96 x 64 texture (so gaps of 16 texels lie between them).
MeshData AtlasCube(int w, int h) {
  MeshData m;
  const Vector3 axes[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                              {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  // With 96 x 64 texels a cell is 32 x 32, and the inset of 8 on both sides leaves an island of 16
  // x 16.
  const float inset = 8.0f;
  m.subMeshes.resize(1);
  for (int f = 0; f < 6; ++f) {
    // Each row holds the face's normal, its right and its up direction; half of n plus or minus r
    // and u gives the corners.
    const Vector3 n = axes[f][0], r = axes[f][1], u = axes[f][2];
    // The integer division picks the row: face 4 is in column 1, row 1, so its cell starts at
    // texel 32, 32.
    const float cx = (f % 3) * (w / 3.0f), cy = (f / 3) * (h / 2.0f);
    const float u0 = (cx + inset) / w, u1 = (cx + w / 3.0f - inset) / w;
    const float v0 = (cy + inset) / h, v1 = (cy + h / 2.0f - inset) / h;
    // Must be read before the insert, as it is the index of this face's first corner. Corners are
    // not shared between faces because each face needs its own UVs.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {(n - r - u) * 0.5f, (n - r + u) * 0.5f, (n + r + u) * 0.5f, (n + r - u) * 0.5f});
    m.uv0.insert(m.uv0.end(), {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
    m.subMeshes[0].insert(m.subMeshes[0].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

TEST(TexelMapTest, EveryTexelOfAQuadIsMappedToItsPointOnTheSurface) {
  TexelMap map;
  // Unequal sides would show up a swap of width and height.
  ASSERT_TRUE(map.Build(Quad(), 32, 16));
  EXPECT_EQ(map.mappedCount(), 32u * 16u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      Vector3 p;
      ASSERT_TRUE(map.Lookup(x, y, &p)) << x << "," << y;
      EXPECT_NEAR(p.x, (x + 0.5f) / 32.0f, 1e-5f);
      EXPECT_NEAR(p.y, (y + 0.5f) / 16.0f, 1e-5f);
      EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(TexelMapTest, CubeIslandsAreMappedInsideAndGrownPastTheirSeams) {
  const int w = 96, h = 64;
  TexelMap map;
  ASSERT_TRUE(map.Build(AtlasCube(w, h), w, h));
  // Island 0 (face -z) covers texels 8..23 by 8..23.
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) {
      Vector3 p;
      ASSERT_TRUE(map.Lookup(x, y, &p)) << x << "," << y;
      EXPECT_NEAR(p.z, -0.5f, 1e-5f);
      // Texel 8 is the island's first, so its centre lies half a texel in: -0.5 + 0.5 / 16 =
      // -0.46875.
      EXPECT_NEAR(p.x, -0.5f + (x + 0.5f - 8.0f) / 16.0f, 1e-4f);
    }
  // Grown by up to three texels, carrying the edge's point.
  Vector3 p;
  // Texel 5 is three left of the island and repeats the point of texel 8.
  ASSERT_TRUE(map.Lookup(5, 15, &p));
  EXPECT_NEAR(p.z, -0.5f, 1e-5f);
  EXPECT_NEAR(p.x, -0.5f + 0.5f / 16.0f, 1e-4f);
  // Three past texel 23 on both axes: growth fills the corners too.
  EXPECT_TRUE(map.Lookup(26, 26));
  // Beyond that the gap stays unmapped.
  EXPECT_FALSE(map.Lookup(4, 15));
  EXPECT_FALSE(map.Lookup(28, 15));
  EXPECT_FALSE(map.Lookup(15, 31));
  // Six islands of 16 x 16, each grown by three texels on every side.
  EXPECT_EQ(map.mappedCount(), 6u * 22u * 22u);
}

TEST(TexelMapTest, NearbyTexelsAreFoundThroughTheGrid) {
  TexelMap map;
  ASSERT_TRUE(map.Build(Quad(), 256, 256));
  int near = 0;
  map.ForEachNear(Vector3(0.5f, 0.5f, 0.0f), 0.05f, [&](const TexelMap::Texel& t) {
    const float dx = t.position.x - 0.5f, dy = t.position.y - 0.5f;
    // The visitor may be given texels beyond the radius, so the distance is tested here before
    // counting.
    near += dx * dx + dy * dy < 0.05f * 0.05f;
  });
  // pi r^2 of 256^2 texels: about 515.
  EXPECT_NEAR(near, 515, 20);
  int far = 0;
  // The point is 2 units off the quad's plane, so depth has to count in the search as well.
  map.ForEachNear(Vector3(0.5f, 0.5f, 2.0f), 0.05f, [&](const TexelMap::Texel&) { ++far; });
  EXPECT_EQ(far, 0);
}

TEST(TexelMapTest, MeshesThatCannotBeMappedSayWhy) {
  struct Case {
    const char* what;
    MeshData mesh;
    int size;
    const char* problem;
  };
  MeshData noUv = Quad();
  noUv.uv0.clear();
  MeshData noTriangles = Quad();
  noTriangles.subMeshes.clear();
  // The last mesh also lacks UVs and triangles, yet the missing vertices must be what is reported.
  const Case cases[] = {{"no uv", noUv, 16, "the mesh has no texture coordinates"},
                        {"no triangles", noTriangles, 16, "the mesh has no triangles"},
                        {"empty texture", Quad(), 0, "the paint texture has no texels"},
                        {"no vertices", MeshData{}, 16, "the mesh has no vertices"}};
  for (const Case& c : cases) {
    TexelMap map;
    std::string problem;
    EXPECT_FALSE(map.Build(c.mesh, c.size, c.size, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
    EXPECT_TRUE(map.empty()) << c.what;
  }
}

}  // namespace
