/*
 * Checks how a plane cuts triangles into an upper and a lower mesh, including corners on the
 * plane, broken triangles and unusable planes. Small meshes are built in code, split, and measured
 * by area, winding and colour. Split returns false with a reason in `problem` when it refuses.
 */
#include "sculpt/mesh_plane_splitter.h"

#include <gtest/gtest.h>

#include <string>

#include "sculpt_meshes.h"

namespace {

using engine::MeshData;
using sculpt_test::Area;
using sculpt_test::FaceNormal;

MeshData Triangles(std::vector<glm::vec3> positions, std::vector<uint32_t> indices) {
  MeshData m;
  m.name = "tris";
  m.positions = std::move(positions);
  // Colours come from positions, so a corner created by the cut can be checked: its blended colour
  // must equal ColourAt at its own position.
  m.colors.assign(m.positions.size(), glm::vec4(0.0f));
  for (std::size_t v = 0; v < m.positions.size(); ++v) m.colors[v] = sculpt_test::ColourAt(m.positions[v]);
  m.subMeshes.push_back(std::move(indices));
  return m;
}

TEST(MeshPlaneSplitter, ACornerOnThePlaneIsCutThroughOnce) {
  // Corner 0 on the plane y = 0, corner 1 above, corner 2 below.
  const MeshData m = Triangles({{0, 0, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2});
  MeshPlaneSplitter::Result parts;
  std::string problem;
  // The normal is not of unit length and the point lies away from the triangle; only the plane y =
  // 0 they describe matters.
  ASSERT_TRUE(MeshPlaneSplitter::Split(m, {0, 2, 0}, {5, 0, 5}, parts, problem));
  for (const MeshData* part : {&parts.upper, &parts.lower}) {
    ASSERT_EQ(part->positions.size(), 3u);
    ASSERT_EQ(part->subMeshes[0].size(), 3u);
    // The source triangle has area 1, and the plane halves it.
    EXPECT_NEAR(Area(*part), 0.5, 1e-6);
    // Same winding as the source triangle.
    EXPECT_GT(glm::dot(FaceNormal(*part, part->subMeshes[0], 0), FaceNormal(m, m.subMeshes[0], 0)), 0.0f);
    for (std::size_t v = 0; v < 3; ++v)
      EXPECT_NEAR(glm::length(part->colors[v] - sculpt_test::ColourAt(part->positions[v])), 0.0f, 1e-6f);
  }
  // The edge from corner 1 to corner 2 is cut at (1, 0, 0), which takes the place of the corner on
  // the other side and so keeps the winding.
  EXPECT_EQ(parts.upper.positions[2], glm::vec3(1, 0, 0));
  EXPECT_EQ(parts.lower.positions[1], glm::vec3(1, 0, 0));
}

TEST(MeshPlaneSplitter, BadIndicesAndDegenerateTrianglesNeverBreakIt) {
  // A good triangle across the plane, one naming vertex 99, a zero-area
  // sliver along y across the plane, and one with a repeated corner.
  MeshData m = Triangles({{0, -1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0.5f, 0}, {2, -2, 0}},
                         {0, 1, 2, 0, 99, 1, 0, 3, 1, 4, 4, 2});
  MeshPlaneSplitter::Result parts;
  std::string problem;
  ASSERT_TRUE(MeshPlaneSplitter::Split(m, {0, 1, 0}, {0, 0, 0}, parts, problem));
  // Only the triangle naming vertex 99 counts as bad, since the mesh has five vertices; the sliver
  // and the repeated corner have valid indices.
  EXPECT_EQ(parts.badIndexTriangles, 1);
  EXPECT_EQ(parts.nonFiniteTriangles, 0);
  // The good triangle has area 1, of which 0.75 lies above the plane and 0.25 below; the others
  // must add nothing.
  EXPECT_NEAR(Area(parts.upper) + Area(parts.lower), Area(Triangles(m.positions, {0, 1, 2})), 1e-6);
  for (const MeshData* part : {&parts.upper, &parts.lower}) {
    EXPECT_TRUE(part->Validate(problem)) << problem;
    for (const glm::vec3& p : part->positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

TEST(MeshPlaneSplitter, RefusesAnUnusablePlane) {
  const MeshData m = sculpt_test::CubeData();
  MeshPlaneSplitter::Result parts;
  std::string problem;
  EXPECT_FALSE(MeshPlaneSplitter::Split(m, {0, 0, 0}, {0, 0, 0}, parts, problem));
  EXPECT_NE(problem.find("normal"), std::string::npos);
  // 1e-20 squared is 1e-40, below the normal range of float, yet the direction is still clear.
  EXPECT_TRUE(MeshPlaneSplitter::Split(m, {0, 1e-20f, 0}, {0, 0, 0}, parts, problem)) << "tiny but usable";
  // Half of a unit cube: 1 for the top and 4 * 0.5 for the sides. The cut is left open; a cap
  // would make it 4.
  EXPECT_NEAR(Area(parts.upper), 3.0, 1e-5);
}

}  // namespace
