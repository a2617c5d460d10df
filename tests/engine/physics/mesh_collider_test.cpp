/*
 * Tests mesh colliders by casting rays at them and comparing distances, mostly along +z from z -5,
 * where a surface at z gives a distance of z + 5. The tests cover how a collider takes up changed
 * vertices, how it follows its transform and body, how a convex mesh becomes a hull, and how
 * unusable meshes are turned down. A mesh is shared between the test and the collider, so after an
 * edit in place the test calls Refit or hands the same mesh over again before it casts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace physics_tests {
namespace {

using engine::LogLevel;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

class MeshColliderTest : public PhysicsTest {
 protected:
  engine::MeshCollider* QuadCollider(const std::string& name = "Quad") {
    auto* c = Object(name, {0, 0, 0})->AddComponent<engine::MeshCollider>();
    c->set_sharedMesh(Quad());
    return c;
  }
  float DistanceAlongZ(const Vector3& origin) {
    RaycastHit hit;
    // A miss is returned as -1, which no real hit can give, so a distance check also fails on a
    // miss.
    return Physics::Raycast(origin, Vector3(0, 0, 1), hit) ? hit.distance : -1.0f;
  }
};

TEST_F(MeshColliderTest, RefitFollowsMovedVertices) {
  engine::MeshCollider* collider = QuadCollider();
  const Vector3 origin(0.3f, 0.6f, -5.0f);  // over triangle 0
  ASSERT_NEAR(DistanceAlongZ(origin), 5.0f, 1e-4f);

  // New positions handed to the collider: pushed 2 back, beyond the first bounds.
  std::vector<Vector3> moved = collider->sharedMesh()->vertices;
  for (Vector3& v : moved) v.z += 2.0f;
  collider->UpdateVertices(moved);
  EXPECT_NEAR(DistanceAlongZ(origin), 7.0f, 1e-4f);
  // UpdateVertices also writes the new positions into the shared mesh, so whoever else holds that
  // mesh sees them.
  EXPECT_EQ(collider->sharedMesh()->vertices[0].z, 2.0f);

  // The shared mesh changed in place, then Refit.
  for (Vector3& v : collider->sharedMesh()->vertices) v.z += 1.0f;
  collider->sharedMesh()->vertices[2] = Vector3(1, 1, -3);  // tilt one corner toward the ray
  collider->Refit();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  // The tilted corner at z -3 would be 2 away and the vertices at z 3 would be 8 away, so a hit
  // inside the triangle lies strictly between.
  EXPECT_LT(hit.distance, 8.0f);
  EXPECT_GT(hit.distance, 2.0f);
  // Nothing is left at the old place.
  EXPECT_FALSE(Physics::Raycast(Vector3(-0.5f, -0.9f, -5.0f), Vector3(0, 0, 1), 7.5f));

  // Given again after a move, the same mesh is refitted.
  for (Vector3& v : collider->sharedMesh()->vertices) v.z -= 1.0f;
  // The pointer is the same as before, yet the collider must read the vertices again and not skip
  // the call as no change.
  collider->set_sharedMesh(collider->sharedMesh());
  ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 1), hit));
  // The corner is still tilted, so the distance is measured here and the next one is compared with
  // it.
  float refitted = hit.distance;
  for (Vector3& v : collider->sharedMesh()->vertices) v.z += 1.0f;
  collider->set_sharedMesh(collider->sharedMesh());
  ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, refitted + 1.0f, 1e-4f);

  // A wholly new mesh rebuilds the collider; an enable cycle keeps the refitted shape.
  collider->set_enabled(false);
  collider->set_enabled(true);
  ASSERT_TRUE(Physics::Raycast(origin, Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  auto small = Quad();
  // Shrunk to a quarter, the quad no longer reaches x 0.3, y 0.6, so the old ray misses; the one
  // at 0.1, 0.1 meets it at z 1, a distance of 6.
  for (Vector3& v : small->vertices) v = v * 0.25f + Vector3(0, 0, 1);
  collider->set_sharedMesh(small);
  EXPECT_FALSE(Physics::Raycast(origin, Vector3(0, 0, 1)));
  EXPECT_NEAR(DistanceAlongZ({0.1f, 0.1f, -5.0f}), 6.0f, 1e-4f);
  // A refit with a different vertex count is refused.
  collider->UpdateVertices({Vector3(0)});
  EXPECT_TRUE(Logged(LogLevel::Error, "UpdateVertices got 1 positions for a mesh of 4 vertices"));
}

TEST_F(MeshColliderTest, MeshMovesWithItsTransformAndKinematicBody) {
  engine::MeshCollider* collider = QuadCollider();
  collider->transform()->set_position({0, 0, 3});
  EXPECT_NEAR(DistanceAlongZ({0.5f, 0.5f, -5.0f}), 8.0f, 1e-4f);
  auto* body = collider->gameObject()->AddComponent<engine::Rigidbody>();
  body->set_isKinematic(true);
  body->MovePosition({0, 0, 4});
  // MovePosition on a kinematic body takes effect in the next step, and the transform and the
  // collider go with it.
  Steps(1);
  EXPECT_NEAR(collider->transform()->position().z, 4.0f, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 0.5f, -5.0f), Vector3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody.get(), body);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
}

TEST_F(MeshColliderTest, ConvexMeshIsItsHull) {
  // A cube's corners plus a point inside: the hull is the cube.
  auto mesh = std::make_shared<engine::CollisionMesh>();
  // Each bit of i picks the sign of one axis: i = 5 gives (1, -1, 1).
  for (int i = 0; i < 8; ++i) mesh->vertices.push_back(Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  mesh->vertices.push_back(Vector3(0));
  mesh->triangles = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 3, 7, 6};
  engine::GameObject* go = Object("Hull", {0, 3, 0});
  auto* collider = go->AddComponent<engine::MeshCollider>();
  collider->set_convex(true);
  collider->set_sharedMesh(mesh);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.3f, 3.2f, -5.0f), Vector3(0, 0, 1), hit));
  // The object is at y 3 and its front face at z -1, so the ray from z -5 travels 4.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  // The hull's faces are not the mesh's triangles, so there is no index to give.
  EXPECT_EQ(hit.triangleIndex, -1);
  // A point inside the hull is its own closest point; one outside is brought to the surface, here
  // from x 5 to x 1.
  EXPECT_EQ(collider->ClosestPoint(Vector3(0, 3, 0)), Vector3(0, 3, 0));
  Vector3 p = collider->ClosestPoint(Vector3(5, 3.5f, 0));
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.y, 3.5f, 1e-4f);

  // A convex mesh can ride a dynamic body and land on the ground.
  Ground();
  go->AddComponent<engine::Rigidbody>();
  Steps(150);
  // The hull reaches 1 below its centre, so the object comes to rest at y 1.
  EXPECT_NEAR(go->transform()->position().y, 1.0f, 0.03f);
}

TEST_F(MeshColliderTest, DegenerateMeshLogsAndLeavesNoShape) {
  // One row for each way a mesh can be unusable. The text must match what is logged after the
  // object's name, and Ragged must stay non-convex, as it is given a flat quad at the end.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
    bool convex;
    const char* problem;
  } cases[] = {
      {"Empty", {}, {}, false, "the mesh has no triangles"},
      {"NoTriangles", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, false, "the mesh has no triangles"},
      {"NaN", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, {0, 1, 2}, false, "vertex 1 is not a finite position"},
      {"NaNConvex", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}, {0, 1, 2, 0, 2, 3}, true,
       "vertex 3 is not a finite position"},
      {"OutOfRange", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7}, false,
       "triangle 0 uses vertex 7 but the mesh has 3 vertices"},
      {"Ragged", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}, false,
       "the triangle list has 4 indices, not a multiple of 3"},
      {"Flat hull", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, true, "the mesh has no convex hull"},
  };
  Ground();
  // The ball falls through the spot where the bad colliders stand, so a shape left over from one
  // of them could disturb its landing.
  engine::Rigidbody* ball = Ball("Ball", {0, 2, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = std::make_shared<engine::CollisionMesh>();
    mesh->vertices = c.vertices;
    mesh->triangles = c.triangles;
    engine::GameObject* go = Object(c.name, {0, 1, 0});
    auto* collider = go->AddComponent<engine::MeshCollider>();
    collider->set_convex(c.convex);
    collider->set_sharedMesh(mesh);
    // Also on a kinematic body, which builds its shape from the collider.
    go->AddComponent<engine::Rigidbody>()->set_isKinematic(true);
    Steps(2);
    EXPECT_TRUE(Logged(LogLevel::Error, std::string("MeshCollider on '") + c.name + "': " + c.problem))
        << CapturedText();
    RaycastHit hit;
    EXPECT_FALSE(collider->Raycast(engine::Ray({0, 1, -5}, {0, 0, 1}), hit, 100.0f));
    // Without a shape the bounds have no size.
    EXPECT_EQ(collider->bounds().size(), Vector3(0.0f));
    // The downward ray must still meet something, the ball or the ground, but not the bad
    // collider.
    ASSERT_TRUE(Physics::Raycast(Vector3(0.1f, 5, 0.1f), Vector3(0, -1, 0), hit));
    EXPECT_NE(hit.collider.get(), collider);
  }
  // The world kept working: the ball came to rest on the ground.
  Steps(100);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  // A valid mesh later fixes the collider.
  auto* last = engine::GameObject::Find("Ragged")->GetComponent<engine::MeshCollider>();
  last->set_sharedMesh(Quad());
  last->transform()->set_position({0, 3, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.2f, 3.2f, -5.0f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider.get(), last);
}

}  // namespace
}  // namespace physics_tests
