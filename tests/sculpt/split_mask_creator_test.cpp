/*
 * Cuts a cube mesh with planes and checks the parts that come back: the side they lie on, their
 * area and vertex count, and the data carried by vertices made on the cut. The cube's colours, UVs
 * and blend shape deltas are linear functions of position, so CheckPart can work out the right
 * value for a vertex at any height without knowing how it was made. Planes are given in world
 * space, while most checks read the part in the mesh's own space. The later tests cover the mask
 * object built from the upper part and input that is refused or partly left out.
 */
#include "sculpt/split_mask_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/math.h"
#include "engine/core/transform.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/shader.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt_meshes.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Mesh;
using engine::MeshData;
using engine::MeshFilter;
namespace Quat = engine::Quat;
using engine::Vector3;
using sculpt_test::Area;

constexpr float kTol = 1e-5f;

class SplitMaskTest : public testing_support::TestWorld {
 protected:
  // Each call makes its own mesh asset, so a test can spoil vertices or make the mesh unreadable
  // without touching another filter's cube. The cube has sides of length 1 and 24 vertices, four
  // for each face.
  MeshFilter* CubeFilter(const char* name = "Model") {
    GameObject* go = GameObject::Create(name);
    MeshFilter* filter = go->AddComponent<MeshFilter>();
    filter->set_sharedMesh(world().CreateAsset<Mesh>(sculpt_test::CubeData()));
    return filter;
  }

  // Every vertex on its side of the plane y = planeY (in the mesh's space),
  // its channels the linear functions of its position that the cube
  // carries, and every triangle still facing the way its vertices' normals
  // say.
  static void CheckPart(const MeshData& part, float planeY, bool upper, const std::string& what) {
    std::string problem;
    EXPECT_TRUE(part.Validate(problem)) << what << ": " << problem;
    for (std::size_t v = 0; v < part.positions.size(); ++v) {
      const glm::vec3& p = part.positions[v];
      const std::string at = what + " vertex " + std::to_string(v);
      // Cut vertices lie on the plane and belong to both parts, so each side is allowed the
      // tolerance.
      if (upper)
        EXPECT_GE(p.y, planeY - kTol) << at;
      else
        EXPECT_LE(p.y, planeY + kTol) << at;
      // Interpolating a linear function along an edge gives its exact value at the new point. A
      // wrong blend factor, or a channel copied from one end, shows up here as a difference.
      EXPECT_NEAR(glm::length(part.colors[v] - sculpt_test::ColourAt(p)), 0.0f, kTol) << at;
      EXPECT_NEAR(glm::length(part.uv0[v] - sculpt_test::Uv0At(p)), 0.0f, kTol) << at;
      EXPECT_NEAR(glm::length(part.uv1[v] - sculpt_test::Uv1At(p)), 0.0f, kTol) << at;
      const engine::BlendShapeFrame& frame = part.blendShapes.at(0).frames.at(0);
      EXPECT_NEAR(glm::length(frame.deltaVertices[v] - sculpt_test::DeltaAt(p)), 0.0f, kTol) << at;
      EXPECT_NEAR(glm::length(frame.deltaNormals[v] - sculpt_test::DeltaNormalAt(p)), 0.0f, kTol) << at;
      EXPECT_NEAR(glm::length(part.normals[v]), 1.0f, kTol) << at;
      EXPECT_NEAR(glm::length(glm::vec3(part.tangents[v])), 1.0f, kTol) << at;
      // w is a sign, the handedness of the tangent frame, so it must stay exactly 1 or -1 and not
      // become a blend.
      EXPECT_EQ(std::fabs(part.tangents[v].w), 1.0f) << at;
    }
    for (const auto& list : part.subMeshes)
      for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
        const glm::vec3 face = sculpt_test::FaceNormal(part, list, i);
        // A triangle with almost no area has no reliable facing, so its winding is not checked.
        if (glm::length(face) > 1e-6f) {
          EXPECT_GT(glm::dot(face, part.normals[list[i]]), 0.0f) << what << " winding";
        }
      }
  }

  static bool HasTriangleInPlane(const MeshData& part, float planeY) {
    for (const auto& list : part.subMeshes)
      for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
        bool all = true;
        // One corner off the plane clears the flag, so side triangles that only touch the cut with
        // an edge do not count as a cap.
        for (int k = 0; k < 3; ++k) all = all && std::fabs(part.positions[list[i + k]].y - planeY) < kTol;
        if (all) return true;
      }
    return false;
  }
};

TEST_F(SplitMaskTest, CubeCutAtMidHeight) {
  MeshFilter* filter = CubeFilter();
  Mesh* upper = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, 0, 0), true);
  Mesh* lower = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, 0, 0), false);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(upper->name(), "cube (upper)");
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24) << "the source is left alone";

  for (const Mesh* part : {upper, lower}) {
    const bool isUpper = part == upper;
    const std::string what = isUpper ? "upper" : "lower";
    CheckPart(part->data(), 0.0f, isUpper, what);
    // Sub-meshes kept: half of each side face, and the top (or bottom) whole.
    ASSERT_EQ(part->subMeshCount(), 2) << what;
    // Four 1 x 1 side faces, each cut to half its height, give 4 * 0.5 = 2. Sub-mesh 1 holds the
    // top and the bottom, and each part gets one of them, with area 1.
    EXPECT_NEAR(Area(part->data(), 0), 2.0, 1e-5) << what;
    EXPECT_NEAR(Area(part->data(), 1), 1.0, 1e-5) << what;
    // No cap closes the cut.
    EXPECT_FALSE(HasTriangleInPlane(part->data(), 0.0f)) << what;
    // Each side face keeps its two corners on this side plus three cut
    // vertices (its two edges and its diagonal), shared by both triangles.
    EXPECT_EQ(part->vertexCount(), 4 * 5 + 4) << what;
    EXPECT_EQ(part->blendShapeCount(), 1) << what;
    // Bone weights index into this list, so both entries stay whichever bones a part still uses.
    EXPECT_EQ(part->bindposes().size(), 2u) << what;
  }
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(SplitMaskTest, CutVerticesTakeTheBoneWeightsOfTheNearerEnd) {
  MeshFilter* filter = CubeFilter();
  // Vertices above y = 0 are bound to bone 1, those below to bone 0.
  for (float planeY : {0.2f, -0.2f}) {
    // On a vertical edge from -0.5 to 0.5, a plane at 0.2 is 0.3 from the top end and 0.7 from the
    // bottom one, so bone 1 wins; at -0.2 it is the reverse. A plane at 0 would have no nearer
    // end.
    const int nearerBone = planeY > 0.0f ? 1 : 0;
    // Both parts must pick the same bone, or the two sides of the cut would drift apart when the
    // bones move.
    for (bool side : {true, false}) {
      Mesh* part = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, planeY, 0), side);
      ASSERT_NE(part, nullptr);
      CheckPart(part->data(), planeY, side, "plane " + std::to_string(planeY));
      int cutVertices = 0;
      for (std::size_t v = 0; v < part->data().positions.size(); ++v) {
        // The cube's own corners sit at y = 0.5 and -0.5, so a vertex this close to the plane was
        // made by the cut.
        if (std::fabs(part->data().positions[v].y - planeY) > kTol) continue;
        ++cutVertices;
        EXPECT_EQ(part->data().boneWeights[v].boneIndex[0], nearerBone) << "plane " << planeY;
        EXPECT_EQ(part->data().boneWeights[v].weight[0], 1.0f);
      }
      EXPECT_EQ(cutVertices, 4 * 3);
    }
  }
}

// Where the plane lies against the cube: outside it, through its middle, or
// exactly through its top or bottom face (the on-plane rule).
TEST_F(SplitMaskTest, PlanesAboveBelowAndOnTheFaces) {
  struct Case {
    const char* what;
    float planeY;
    float normalY;
    // The two areas add up to the cube's 6 in each row. The vertex counts add up to 24, except for
    // the middle plane, where each part has 12 kept vertices and 12 cut ones.
    double upperArea, lowerArea;
    int upperVertices, lowerVertices;
  };
  // A face lying in the plane goes to the side its own normal points to. The top face looks up, so
  // at y = 0.5 it is in the upper part for normal +1 and in the lower part for -1.
  const Case cases[] = {
      {"above the mesh", 1.0f, 1.0f, 0.0, 6.0, 0, 24},
      {"below the mesh", -1.0f, 1.0f, 6.0, 0.0, 24, 0},
      {"through the middle", 0.0f, 1.0f, 3.0, 3.0, 24, 24},
      // The top face lies in the plane and looks up: it goes up, the sides
      // (corners on the plane and below it) go down whole, with no new vertex.
      {"on the top face", 0.5f, 1.0f, 1.0, 5.0, 4, 20},
      {"on the top face, normal down", 0.5f, -1.0f, 5.0, 1.0, 20, 4},
      {"on the bottom face", -0.5f, 1.0f, 5.0, 1.0, 20, 4},
  };
  MeshFilter* filter = CubeFilter();
  const MeshData& source = filter->sharedMesh()->data();
  for (const Case& c : cases) {
    const Vector3 normal(0, c.normalY, 0), point(0, c.planeY, 0);
    Mesh* upper = SplitMaskCreator::SplitMeshData(filter, normal, point, true);
    Mesh* lower = SplitMaskCreator::SplitMeshData(filter, normal, point, false);
    ASSERT_TRUE(upper && lower) << c.what;
    EXPECT_NEAR(Area(upper->data()), c.upperArea, 1e-5) << c.what;
    EXPECT_NEAR(Area(lower->data()), c.lowerArea, 1e-5) << c.what;
    EXPECT_EQ(upper->vertexCount(), c.upperVertices) << c.what;
    EXPECT_EQ(lower->vertexCount(), c.lowerVertices) << c.what;
    // A part without triangles still has both sub-meshes, so material slots keep matching the
    // source.
    EXPECT_EQ(upper->subMeshCount(), 2) << c.what;
    EXPECT_EQ(lower->subMeshCount(), 2) << c.what;
    // Nothing is cut when the plane misses the inside of every edge: each
    // vertex of a part is a vertex of the source.
    if (c.planeY == 0.0f) continue;
    // The comparison is exact: kept vertices must be copied, not recomputed to somewhere close.
    for (const Mesh* part : {upper, lower})
      for (const glm::vec3& p : part->data().positions)
        EXPECT_NE(std::find(source.positions.begin(), source.positions.end(), p), source.positions.end()) << c.what;
  }

  // A whole side is the mesh as it was, triangles and vertex order included.
  Mesh* whole = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, -1, 0), true);
  EXPECT_EQ(whole->data().positions, source.positions);
  EXPECT_EQ(whole->data().subMeshes, source.subMeshes);
  EXPECT_EQ(whole->data().uv1, source.uv1);
  EXPECT_EQ(Count(LogLevel::Error), 0) << CapturedText();
}

TEST_F(SplitMaskTest, TheWorldPlaneIsTakenIntoTheFiltersSpace) {
  MeshFilter* filter = CubeFilter();
  filter->transform()->set_position(Vector3(0, 10, 0));
  filter->transform()->set_localScale(Vector3(2, 2, 2));
  // World y = 10.5 is local y = 0.25.
  Mesh* upper = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(3, 10.5f, -2), true);
  ASSERT_NE(upper, nullptr);
  CheckPart(upper->data(), 0.25f, true, "moved and scaled");
  // The area is in local units, so the scale of 2 plays no part: four side strips 0.25 high and
  // the top of area 1 give 2.
  EXPECT_NEAR(Area(upper->data()), 4 * 0.25 + 1.0, 1e-5);
}

// Under a non-uniform scale the normal must go through the inverse transpose:
// the plain inverse direction would tilt the plane.
TEST_F(SplitMaskTest, NonUniformScaleKeepsTheWorldPlane) {
  MeshFilter* filter = CubeFilter();
  engine::Transform* t = filter->transform();
  t->set_rotation(Quat::Euler(0, 0, 30));
  // World up is (0.5, 0.866) in the rotated axes. The plane's local normal multiplies that by the
  // scale, giving (0.5, 2.6), about 11 degrees off local up; dividing, as for a direction, would
  // give (0.5, 0.29), about 60 degrees off.
  t->set_localScale(Vector3(1, 3, 1));
  const float worldY = 0.3f;
  for (bool side : {true, false}) {
    Mesh* part = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, worldY, 0), side);
    ASSERT_NE(part, nullptr);
    int onPlane = 0;
    for (const glm::vec3& p : part->data().positions) {
      // The cut is slanted in local space, so heights are compared back in world space, with a
      // looser tolerance for the extra transforms.
      const float y = t->TransformPoint(p).y;
      if (side)
        EXPECT_GE(y, worldY - 1e-4f);
      else
        EXPECT_LE(y, worldY + 1e-4f);
      if (std::fabs(y - worldY) < 1e-4f) ++onPlane;
    }
    // A part that stopped short of the plane would pass the side checks alone, so some vertices
    // must lie on it.
    EXPECT_GT(onPlane, 0) << "the cut lies on the world plane";
  }
}

TEST_F(SplitMaskTest, SplitMeshMakesTheMaskBesideTheModel) {
  GameObject* parent = GameObject::Create("Item");
  parent->transform()->set_position(Vector3(1, 2, 3));
  MeshFilter* filter = CubeFilter();
  GameObject* model = filter->gameObject();
  model->transform()->SetParent(parent->transform(), false);
  model->transform()->set_localPosition(Vector3(0, 1, 0));
  model->transform()->set_localRotation(Quat::Euler(0, 45, 0));
  model->transform()->set_localScale(Vector3(2, 2, 2));
  model->set_layer(9);
  engine::Material* mat = world().CreateAsset<engine::Material>(engine::Shader::Find("Unlit/Color"));

  // A world plane through the model's centre.
  GameObject* mask = SplitMaskCreator::SplitMesh(filter, Vector3(0, 1, 0), model->transform()->position(), mat);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->name(), "SplitMask");
  EXPECT_EQ(mask->transform()->parent(), parent->transform());
  EXPECT_EQ(mask->layer(), 9);
  EXPECT_EQ(mask->transform()->localPosition(), model->transform()->localPosition());
  EXPECT_EQ(mask->transform()->localRotation(), model->transform()->localRotation());
  EXPECT_EQ(mask->transform()->localScale(), model->transform()->localScale());

  auto* renderer = mask->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // The material is repeated for each sub-mesh; a single entry would leave the top face with
  // nothing to draw it.
  EXPECT_EQ(renderer->sharedMaterials(), (std::vector<engine::Material*>{mat, mat}));
  Mesh* shell = mask->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(shell, filter->sharedMesh());
  // The plane passes through the model's centre, which is local y = 0, and the 45 degree turn
  // about y does not tilt it.
  CheckPart(shell->data(), 0.0f, true, "mask");
  EXPECT_NEAR(Area(shell->data()), 3.0, 1e-5);
}

TEST_F(SplitMaskTest, UnusableInputLogsAndGivesNull) {
  struct Case {
    const char* what;
    // These flags say how far the filter is set up; with no filter the other two are ignored.
    bool filter, mesh, readable;
    Vector3 normal, point;
    const char* error;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"no filter", false, true, true, {0, 1, 0}, {0, 0, 0}, "no mesh filter to split"},
      {"no mesh", true, false, true, {0, 1, 0}, {0, 0, 0}, "has no mesh to split"},
      {"unreadable", true, true, false, {0, 1, 0}, {0, 0, 0}, "is not readable"},
      {"zero normal", true, true, true, {0, 0, 0}, {0, 0, 0}, "normal is zero or not finite"},
      {"NaN normal", true, true, true, {nan, 1, 0}, {0, 0, 0}, "normal is zero or not finite"},
      {"NaN point", true, true, true, {0, 1, 0}, {0, nan, 0}, "point is not finite"},
  };
  for (const Case& c : cases) {
    // Some cases expect the same text, such as the two bad normals, so the log is emptied to keep
    // an earlier message from passing for a later one.
    engine::Log::ClearCaptured();
    MeshFilter* filter = c.filter ? CubeFilter() : nullptr;
    if (filter && !c.mesh) filter->set_sharedMesh(nullptr);
    if (filter && !c.readable) filter->sharedMesh()->UploadMeshData(true);
    EXPECT_EQ(SplitMaskCreator::SplitMeshData(filter, c.normal, c.point, true), nullptr) << c.what;
    EXPECT_EQ(SplitMaskCreator::SplitMesh(filter, c.normal, c.point, nullptr), nullptr) << c.what;
    EXPECT_TRUE(Logged(LogLevel::Error, c.error)) << c.what << "\n" << CapturedText();
  }
  // A refused SplitMesh must leave no mask object behind in the scene.
  EXPECT_EQ(GameObject::Find("SplitMask"), nullptr);
}

TEST_F(SplitMaskTest, TrianglesWithNonFiniteCornersAreLeftOut) {
  MeshFilter* filter = CubeFilter();
  std::vector<Vector3> vertices = filter->sharedMesh()->vertices();
  vertices[0].x = std::numeric_limits<float>::quiet_NaN();  // both triangles of the first side face use it
  filter->sharedMesh()->set_vertices(vertices);
  engine::Log::ClearCaptured();

  Mesh* upper = SplitMaskCreator::SplitMeshData(filter, Vector3(0, 1, 0), Vector3(0, 0, 0), true);
  ASSERT_NE(upper, nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "2 triangles of the mesh 'cube' have corners that are not finite"));
  // Both triangles of the spoiled face are dropped whole, so the upper part loses that face's
  // upper half, 1 x 0.5, and 2.5 remains.
  EXPECT_NEAR(Area(upper->data()), 3.0 - 0.5, 1e-5);
  EXPECT_FALSE(upper->hasNonFinitePositions());
}

}  // namespace
