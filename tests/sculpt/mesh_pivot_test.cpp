/*
 * Checks that moving a mesh from one pivot to another rewrites its vertices, normals and tangents
 * so that it looks the same in the world. MovePivot edits the mesh in place, so each test copies
 * the arrays first and compares afterwards. The fixture gives the two pivots different positions,
 * turns and scales.
 */
#include "sculpt/mesh_pivot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/math.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "sculpt_meshes.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Mesh;
namespace Quat = engine::Quat;
using engine::Transform;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class MeshPivotTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // One unit of mesh is 2 world units under the current pivot and 0.5 under the next, so vertex
    // distances must grow by a factor of 4.
    mesh = world().CreateAsset<Mesh>(sculpt_test::CubeData());
    current = GameObject::Create("Current")->transform();
    current->SetPositionAndRotation(Vector3(1, 2, 3), Quat::Euler(0, 30, 0));
    current->set_localScale(Vector3(2, 2, 2));
    next = GameObject::Create("Next")->transform();
    next->SetPositionAndRotation(Vector3(-4, 0, 1), Quat::Euler(20, -60, 10));
    next->set_localScale(Vector3(0.5f, 0.5f, 0.5f));
  }
  Mesh* mesh = nullptr;
  Transform* current = nullptr;
  Transform* next = nullptr;
};

TEST_F(MeshPivotTest, DrawnUnderTheNewPivotItSitsWhereItSat) {
  const std::vector<Vector3> positions = mesh->vertices();
  const std::vector<Vector3> normals = mesh->normals();
  const std::vector<engine::Vector4> tangents = mesh->tangents();
  MeshPivot::MovePivot(mesh, current, next);
  ASSERT_EQ(mesh->vertexCount(), static_cast<int>(positions.size()));
  for (std::size_t v = 0; v < positions.size(); ++v) {
    const std::string at = "vertex " + std::to_string(v);
    // The world position is the invariant: the new vertex under the new pivot must land where the
    // old one did under the old pivot.
    ExpectNear(next->TransformPoint(mesh->vertices()[v]), current->TransformPoint(positions[v]), 1e-4f, at);
    ExpectNear(next->TransformDirection(mesh->normals()[v]), current->TransformDirection(normals[v]), 1e-5f, at);
    ExpectNear(next->TransformDirection(Vector3(mesh->tangents()[v])),
               current->TransformDirection(Vector3(tangents[v])), 1e-5f, at);
    // Only the tangent's direction turns; w is a sign, not part of the direction, and must stay
    // exactly the same.
    EXPECT_EQ(mesh->tangents()[v].w, tangents[v].w) << at;
  }
  // The bounds follow the moved vertices.
  engine::Bounds expected(mesh->vertices()[0], Vector3(0.0f));
  // Grown from a zero-size box at the first vertex, so no point outside the mesh gets into the
  // expected bounds.
  for (const Vector3& p : mesh->vertices()) expected.Encapsulate(p);
  ExpectNear(mesh->bounds().min(), expected.min(), 1e-6f, "bounds min");
  ExpectNear(mesh->bounds().max(), expected.max(), 1e-6f, "bounds max");
}

TEST_F(MeshPivotTest, SamePivotOrMissingArgumentsLeaveTheMeshAlone) {
  const std::vector<Vector3> positions = mesh->vertices();
  const std::vector<Vector3> normals = mesh->normals();
  MeshPivot::MovePivot(mesh, next, next);
  for (std::size_t v = 0; v < positions.size(); ++v) {
    // Compared with a tolerance, since the trip out of and back into the same pivot may round.
    ExpectNear(mesh->vertices()[v], positions[v], 1e-5f, "same pivot");
    ExpectNear(mesh->normals()[v], normals[v], 1e-6f, "same pivot");
  }

  // Copied again after that rounding, because the checks below ask for exact equality.
  const std::vector<Vector3> before = mesh->vertices();
  MeshPivot::MovePivot(nullptr, current, next);
  MeshPivot::MovePivot(mesh, nullptr, next);
  MeshPivot::MovePivot(mesh, current, nullptr);
  EXPECT_EQ(mesh->vertices(), before);
  // Missing arguments are ignored without a message. This count has to come before the unreadable
  // mesh, which does log an error.
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);

  mesh->UploadMeshData(true);
  MeshPivot::MovePivot(mesh, current, next);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "is not readable; left as it is"));
  EXPECT_EQ(mesh->data().positions, before);
}

}  // namespace
