/*
 * Checks ray casts, sphere casts, overlap tests and closest points against small scenes whose
 * answers can be worked out by hand. A test places colliders through the PhysicsTest helpers,
 * queries them at once and compares the hit record with exact numbers. No physics step is run
 * here, so the queries have to see new, moved and disabled colliders without one. Two tests switch
 * a global Physics query setting part-way, so the checks before and after the switch cannot trade
 * places.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/layer_mask.h"
#include "engine/core/math/math.h"
#include "physics_fixture.h"

namespace physics_tests {
namespace {

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;

// Compares one component at a time, so a failure shows which axis is off, and the test carries on
// afterwards. The default tolerance suits the ray tests; some sphere cast checks pass a looser
// 1e-3.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class RaycastTest : public PhysicsTest {};

// One placement of the quad and a ray origin in world space, not in the quad's own space.
struct QuadCase {
  const char* name;
  Vector3 position;
  Vector3 scale;
  Vector3 origin;  // the ray goes along +z
};

TEST_F(RaycastTest, MeshHitCarriesTriangleBarycentricAndTextureCoordinate) {
  // Both rays cross the quad at local (0.5, -0.25): in the second row (11 - 10) / 2 = 0.5 and -0.5
  // / 2 = -0.25. Triangle, weights and UV must therefore survive a move and a scale unchanged, and
  // one set of expected values serves both rows.
  const QuadCase cases[] = {
      {"at the origin", {0, 0, 0}, {1, 1, 1}, {0.5f, -0.25f, -5.0f}},
      {"moved and scaled", {10, 0, 0}, {2, 2, 1}, {11.0f, -0.5f, -5.0f}},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* go = Object(c.name, c.position);
    go->transform()->set_localScale(c.scale);
    auto* collider = go->AddComponent<engine::MeshCollider>();
    collider->set_sharedMesh(Quad());

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider.get(), collider);
    // Without a rigid body the hit reports the collider's own transform; with one it reports the
    // body's, as the rigid body tests check.
    EXPECT_EQ(hit.transform.get(), go->transform());
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    ExpectNear(hit.point, Vector3(c.origin.x, c.origin.y, 0.0f));
    ExpectNear(hit.normal, Vector3(0, 0, -1));
    // The quad is split along the diagonal from (-1, -1) to (1, 1). The point lies below it, in
    // the second triangle, which uses vertices 0, 2 and 3.
    EXPECT_EQ(hit.triangleIndex, 1);
    // The weights follow the triangle's vertex order 0, 2, 3. From x, 1 - 2 * w0 = 0.5 gives w0 =
    // 0.25; from y the other two are equal, so each is 0.375.
    ExpectNear(hit.barycentricCoordinate, Vector3(0.25f, 0.375f, 0.375f));
    // The same weights blend the UVs: 0.375 * (1, 1) + 0.375 * (1, 0) = (0.75, 0.375).
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.375f, 1e-4f);

    // The same through the collider alone.
    RaycastHit own;
    ASSERT_TRUE(collider->Raycast(engine::Ray(c.origin, Vector3(0, 0, 1)), own, 100.0f));
    EXPECT_NEAR(own.textureCoord.x, 0.75f, 1e-4f);
    // The quad is 5 away, so a limit of 4 has to miss.
    EXPECT_FALSE(collider->Raycast(engine::Ray(c.origin, Vector3(0, 0, 1)), own, 4.0f));
    engine::Object::DestroyImmediate(go);
  }
}

TEST_F(RaycastTest, BackFacesAreSkippedUnlessAsked) {
  Object("Quad", {0, 0, 0})->AddComponent<engine::MeshCollider>()->set_sharedMesh(Quad());
  RaycastHit hit;
  // The quad faces -z and this ray comes from +z, so it meets the back. The same ray must hit once
  // the setting is on.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, 0.1f, 5.0f), Vector3(0, 0, -1), hit));
  Physics::set_queriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast(Vector3(0.2f, 0.1f, 5.0f), Vector3(0, 0, -1), hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(RaycastTest, PrimitivesGiveExactDistancesAndNormals) {
  auto* box = StaticBox("Box", {0, 0, 10}, {2, 2, 2});
  // Turned by 45 degrees, the box points an edge at the ray, sqrt(2) in front of its centre. At x
  // = 0.3 the slanted face lies 0.3 further back, which gives 10 - sqrt(2) + 0.3, about 8.886.
  box->transform()->set_rotation(engine::Quat::Euler(0, 45, 0));
  auto* sphere = Object("Sphere", {5, 0, 10})->AddComponent<engine::SphereCollider>();
  sphere->set_radius(1.5f);
  auto* capsule = Object("Capsule", {10, 0, 10})->AddComponent<engine::CapsuleCollider>();
  // Radius and height stay at their defaults. The two capsule rows pin them down: the rounded end
  // is at x = 9, 1 from the centre, and the side is at y = 0.5.
  capsule->set_direction(0);  // along x
  struct Case {
    engine::Collider* collider;
    Vector3 origin, direction;
    float distance;
    Vector3 normal;
  } cases[] = {
      {box, {0.3f, 0, 0}, {0, 0, 1}, 10.3f - std::sqrt(2.0f), {0.70710678f, 0, -0.70710678f}},
      {sphere, {5, 0, 0}, {0, 0, 1}, 8.5f, {0, 0, -1}},
      {sphere, {5, 5, 10}, {0, -1, 0}, 3.5f, {0, 1, 0}},
      {capsule, {8, 0, 10}, {1, 0, 0}, 1.0f, {-1, 0, 0}},
      {capsule, {10.2f, 3, 10}, {0, -1, 0}, 2.5f, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collider->gameObject()->name());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit));
    EXPECT_EQ(hit.collider.get(), c.collider);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    ExpectNear(hit.normal, c.normal);
    ExpectNear(hit.point, c.origin + c.direction * c.distance);
    // Only mesh hits carry a triangle; the primitives report -1.
    EXPECT_EQ(hit.triangleIndex, -1);
  }
  // A ray that starts inside a solid does not see it; maxDistance cuts short.
  RaycastHit inside;
  EXPECT_FALSE(sphere->Raycast(engine::Ray({5, 0, 10}, {0, 0, 1}), inside, 10.0f));
  // The sphere's front is at z = 8.5, just past the limit of 8.
  EXPECT_FALSE(Physics::Raycast(Vector3(5, 0, 0), Vector3(0, 0, 1), 8.0f));
}

TEST_F(RaycastTest, RaycastAllListsEveryColliderNearestFirst) {
  // Made far to near, so creation order is not distance order.
  auto* far = StaticBox("Far", {0, 0, 9}, {1, 1, 1});
  auto* trigger = StaticBox("Trigger", {0, 0, 6}, {1, 1, 1});
  trigger->set_isTrigger(true);
  auto* mid = Object("Mid", {0, 0, 4})->AddComponent<engine::SphereCollider>();
  auto* nearBox = StaticBox("Near", {0, 0, 2}, {1, 1, 1});

  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject()->name());
    return out;
  };
  engine::Ray ray({0, 0, 0}, {0, 0, 1});
  // Front faces lie at 1.5, 3.5, 5.5 and 8.5, so sorting by distance reverses the order of
  // creation.
  std::vector<RaycastHit> hits = Physics::RaycastAll(ray);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Near", "Mid", "Trigger", "Far"}));
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  EXPECT_EQ(names(Physics::RaycastAll(ray, Physics::Infinity, Physics::DefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"Near", "Mid", "Far"}));
  // The limit of 5 falls between Mid at 3.5 and Trigger at 5.5.
  EXPECT_EQ(names(Physics::RaycastAll(ray, 5.0f)), (std::vector<std::string>{"Near", "Mid"}));

  Physics::set_queriesHitTriggers(false);
  EXPECT_EQ(names(Physics::RaycastAll(ray)).size(), 3u);
  // An explicit Collide overrides the global setting, so the trigger is back in the list.
  EXPECT_EQ(names(Physics::RaycastAll(ray, Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::Collide))
                .size(),
            4u);
  (void)far;
  (void)mid;
  (void)nearBox;
}

// The three boxes stand in one line, so the name of the first hit tells which layers the mask let
// through.
TEST_F(RaycastTest, LayerMasksChooseWhatRaysSee) {
  engine::LayerMask::SetLayerName(8, "Props");
  auto* ignored = StaticBox("Ignored", {0, 0, 2}, {1, 1, 1});
  ignored->gameObject()->set_layer(2);  // "Ignore Raycast"
  auto* prop = StaticBox("Prop", {0, 0, 5}, {1, 1, 1});
  prop->gameObject()->set_layer(8);
  StaticBox("Plain", {0, 0, 8}, {1, 1, 1});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));  // default layers skip layer 2
  EXPECT_EQ(hit.collider->gameObject()->name(), "Prop");
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, Physics::Infinity, Physics::AllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ignored");
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, Physics::Infinity,
                               ~engine::LayerMask::GetMask("Props", "Ignore Raycast")));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Plain");
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, Physics::Infinity,
                               engine::LayerMask::GetMask("Props")));
  EXPECT_EQ(hit.collider.get(), prop);
  // An empty mask sees nothing, even with three boxes in the way.
  EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), Physics::Infinity, 0));
  // A collider's own raycast ignores layers.
  EXPECT_TRUE(ignored->Raycast(engine::Ray(Vector3(0), Vector3(0, 0, 1)), hit, 10.0f));
  // Moving a static collider moves what rays see at once.
  prop->transform()->set_position({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, Physics::Infinity, 1 << 8));
  // The box now spans z = 2.5 to 3.5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  // A disabled collider is gone for queries.
  prop->set_enabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), Physics::Infinity, 1 << 8));
  // Bounds of a disabled collider collapse to zero size.
  EXPECT_EQ(prop->bounds().size(), Vector3(0.0f));
}

TEST_F(RaycastTest, SphereCastsAndOverlaps) {
  auto* a = Object("A", {0, 0, 0})->AddComponent<engine::SphereCollider>();
  auto* b = StaticBox("B", {3, 0, 0}, {1, 1, 1});
  auto* c = Object("C", {6, 0, 0})->AddComponent<engine::CapsuleCollider>();
  c->gameObject()->set_layer(9);

  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(-5, 0, 0), 0.5f, Vector3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider.get(), a);
  // Contact comes when the centres are 0.5 + 0.5 = 1 apart, at x = -1, so the sphere has travelled
  // 4. The hit point is on A's surface, not at the sphere's centre.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  ExpectNear(hit.point, Vector3(-0.5f, 0, 0), 1e-3f);
  ExpectNear(hit.normal, Vector3(-1, 0, 0), 1e-3f);
  // Starting inside A: the nearest cast skips it, the full cast lists it first.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.25f, Vector3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider.get(), b);
  // B's face at 2.5 less the cast radius 0.25.
  EXPECT_NEAR(hit.distance, 2.25f, 1e-3f);
  std::vector<RaycastHit> all = Physics::SphereCastAll(Vector3(0, 0, 0), 0.25f, Vector3(1, 0, 0));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider.get(), a);
  // An overlap at the start is reported with distance exactly 0 and a normal against the cast
  // direction.
  EXPECT_EQ(all[0].distance, 0.0f);
  ExpectNear(all[0].normal, Vector3(-1, 0, 0));
  EXPECT_EQ(all[1].collider.get(), b);
  EXPECT_EQ(all[2].collider.get(), c);
  EXPECT_NEAR(all[2].distance, 5.25f, 1e-3f);

  EXPECT_EQ(Physics::OverlapSphere(Vector3(3, 0, 0), 1.0f), (std::vector<engine::Collider*>{b}));
  // Reaches from 0.49 to 2.51, just into A, which ends at 0.5, and B, which begins at 2.5.
  EXPECT_EQ(Physics::OverlapSphere(Vector3(1.5f, 0, 0), 1.01f), (std::vector<engine::Collider*>{a, b}));
  // The second argument holds half sizes: the box covers x from -0.2 to 6.2 and so reaches A and C
  // as well as B.
  EXPECT_EQ(Physics::OverlapBox(Vector3(3, 0, 0), Vector3(3.2f, 0.1f, 0.1f)),
            (std::vector<engine::Collider*>{a, b, c}));
  EXPECT_EQ(Physics::OverlapBox(Vector3(3, 0, 0), Vector3(3.2f, 0.1f, 0.1f), engine::Quat::Identity(), ~(1 << 9)),
            (std::vector<engine::Collider*>{a, b}));
  // Turned 90 degrees about y the long box misses everything but B.
  EXPECT_EQ(Physics::OverlapBox(Vector3(3, 0, 0), Vector3(3.2f, 0.1f, 0.1f), engine::Quat::Euler(0, 90, 0)),
            (std::vector<engine::Collider*>{b}));

  ExpectNear(b->ClosestPoint(Vector3(10, 0.2f, 0)), Vector3(3.5f, 0.2f, 0));
  // A point inside the box is its own closest point.
  ExpectNear(b->ClosestPoint(Vector3(3.1f, 0, 0)), Vector3(3.1f, 0, 0));
  ExpectNear(a->ClosestPoint(Vector3(0, 2, 0)), Vector3(0, 0.5f, 0));
  EXPECT_EQ(b->bounds().center, Vector3(3, 0, 0));
  ExpectNear(b->bounds().size(), Vector3(1, 1, 1));
}

}  // namespace
}  // namespace physics_tests
