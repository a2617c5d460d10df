/*
 * Checks the arithmetic and the bookkeeping of transforms. Poses are set on small trees and read
 * back in world or local space, with expected values worked out by hand or by undoing the mapping.
 * The last test covers sibling order and refused cycles.
 */
#include <gtest/gtest.h>

#include "testing/test_world.h"

using namespace engine;

namespace {

using Transforms = testing_support::TestWorld;

// Compares by component, because rotations go through floating point and rarely give exact zeros
// and ones.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Transforms, ParentingKeepsWorldPoseOrLocalPose) {
  GameObject* p = GameObject::Create("p");
  p->transform()->set_position({1, 2, 3});
  p->transform()->set_rotation(Quat::Euler(0, 90, 0));
  p->transform()->set_localScale({2, 2, 2});
  GameObject* c = GameObject::Create("c");
  c->transform()->set_position({1, 2, 4});
  c->transform()->SetParent(p->transform(), true);
  ExpectNear(c->transform()->position(), {1, 2, 4});
  ExpectNear(c->transform()->lossyScale(), {1, 1, 1});
  // Detaching keeps the world pose, so the local pose of c becomes (1,2,4) with scale 1. The next
  // call then carries these numbers over unchanged as local values.
  c->transform()->SetParent(nullptr);
  c->transform()->SetParent(p->transform(), false);
  // Local (1,2,4) scaled by 2, turned 90 degrees about y (+z goes to +x), moved.
  ExpectNear(c->transform()->position(), Vector3(1, 2, 3) + Vector3(8, 4, -2));
}

TEST_F(Transforms, PointDirectionAndVectorRoundTrips) {
  GameObject* p = GameObject::Create("p");
  p->transform()->set_position({3, -1, 2});
  p->transform()->set_rotation(Quat::Euler(30, 45, 10));
  // Unequal scale factors make points, directions and vectors differ, so a mapping paired with the
  // wrong inverse would not return to v.
  p->transform()->set_localScale({1, 2, 3});
  Transform* t = p->transform();
  Vector3 v{0.5f, -2, 7};
  ExpectNear(t->InverseTransformPoint(t->TransformPoint(v)), v);
  ExpectNear(t->InverseTransformDirection(t->TransformDirection(v)), v);
  ExpectNear(t->InverseTransformVector(t->TransformVector(v)), v);
  Vector3 viaMatrix = Mat4::MultiplyPoint(t->localToWorldMatrix(), v);
  ExpectNear(viaMatrix, t->TransformPoint(v));
  ExpectNear(Mat4::MultiplyPoint(t->worldToLocalMatrix(), viaMatrix), v);
}

TEST_F(Transforms, LookAtAndAxes) {
  GameObject* g = GameObject::Create("g");
  g->transform()->set_position({0, 0, 0});
  g->transform()->LookAt(Vector3(10, 0, 0));
  ExpectNear(g->transform()->forward(), {1, 0, 0});
  ExpectNear(g->transform()->up(), {0, 1, 0});
  // With y up and forward along +x, right is up x forward = (0,0,-1). A further quarter turn about
  // y takes forward to that same axis.
  ExpectNear(g->transform()->right(), {0, 0, -1});
  g->transform()->Rotate(Vector3(0, 90, 0));
  ExpectNear(g->transform()->forward(), {0, 0, -1});
}

TEST_F(Transforms, SiblingOrderAndCycles) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform()->SetParent(p->transform());
  b->transform()->SetParent(p->transform());
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->transform()->GetChild(0), b->transform());
  // Here a is a child of p, so this would close a loop. It must be refused with p left as the only
  // root.
  p->transform()->SetParent(a->transform());
  EXPECT_TRUE(Logged(LogLevel::Error, "own child"));
  EXPECT_EQ(p->transform()->parent(), nullptr);
  EXPECT_EQ(scene()->GetRootGameObjects(), (std::vector<GameObject*>{p}));
}

}  // namespace
