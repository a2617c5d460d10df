/*
 * Checks boxes, planes, rays and 2D rectangles against results worked out by hand. The first box
 * test and the start of the rectangle test change one object step by step, so an expectation there
 * depends on the calls before it. The two ray tests walk a table instead, build a Ray from each
 * row and read the distance back through an out argument. Vectors are compared component by
 * component within a tolerance, while the rectangle results are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/math/bounds.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/ray.h"
#include "engine/core/math/rect.h"

namespace engine {
namespace {

// The tolerance applies to each axis by itself, not to the length of the difference, and the
// checks are non-fatal, so one run reports every axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BoundsBox, EncapsulateExpandAndClosestPoint) {
  // The arguments are centre and full size, so this box runs from 0 to 2 on each axis. The point
  // below lifts max.x to 4 and drops min.z to -3; its y of 0.5 is already covered.
  Bounds b(Vector3(1, 1, 1), Vector3(2, 2, 2));
  b.Encapsulate(Vector3(4, 0.5f, -3));
  ExpectNear(b.min(), Vector3(0, 0, -3));
  ExpectNear(b.max(), Vector3(4, 2, 2));
  b.Encapsulate(Vector3(2, 1, 0));  // already inside: no change
  ExpectNear(b.size(), Vector3(4, 2, 5));
  // This box spans x -1 to 1, y 9 to 11 and z -1 to 1, so the union moves just min.x to -1 and
  // max.y to 11.
  b.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(2, 2, 2)));
  ExpectNear(b.min(), Vector3(-1, 0, -3));
  ExpectNear(b.max(), Vector3(4, 11, 2));
  // Expand adds the amount to the full size, so each face moves out by half of it: min.x goes from
  // -1 to -2, not to -3.
  b.Expand(2.0f);
  ExpectNear(b.min(), Vector3(-2, -1, -4));

  Bounds unit(Vec3::zero, Vec3::one);
  EXPECT_TRUE(unit.Contains(Vector3(0.5f, 0, -0.5f)));  // faces count
  EXPECT_FALSE(unit.Contains(Vector3(0.51f, 0, 0)));
  EXPECT_TRUE(unit.Intersects(Bounds(Vector3(1, 0, 0), Vec3::one)));  // touching
  EXPECT_FALSE(unit.Intersects(Bounds(Vector3(1.1f, 0, 0), Vec3::one)));
  ExpectNear(unit.ClosestPoint(Vector3(3, 0.25f, -2)), Vector3(0.5f, 0.25f, -0.5f));
  // The point lies 2.5 beyond the x face and 1.5 beyond the z face; its y is within the box and
  // adds nothing.
  EXPECT_FLOAT_EQ(unit.SqrDistance(Vector3(3, 0.25f, -2)), 2.5f * 2.5f + 1.5f * 1.5f);
  EXPECT_FLOAT_EQ(unit.SqrDistance(Vec3::zero), 0.0f);
  // Setting min keeps max where it is and moves the centre: x now runs from -1.5 to 0.5, with its
  // middle at -0.5.
  unit.set_min(Vector3(-1.5f, -0.5f, -0.5f));
  ExpectNear(unit.center, Vector3(-0.5f, 0, 0));
  ExpectNear(unit.max(), Vector3(0.5f));
}

TEST(BoundsBox, IntersectRay) {
  const Bounds box(Vector3(0, 0, 5), Vector3(2, 2, 2));  // z from 4 to 6
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float distance;
  };
  // Distances are in world units whatever the length of the direction. The slanted row has a
  // direction of length 5 and meets the near face at (0, 0, 4), which is 5 away from (-3, 0, 0),
  // so 5 is expected and not 1.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 4.0f},        // straight in
      {{0, 0, 0}, {0, 0, -1}, false, 0.0f},      // pointing away
      {{0, 3, 0}, {0, 0, 1}, false, 0.0f},       // parallel, outside the slab
      {{0.5f, 0.5f, 0}, {0, 0, 1}, true, 4.0f},  // parallel, inside the slab
      {{0, 0, 5}, {1, 0, 0}, true, 0.0f},        // starts inside
      {{-5, 0, 5}, {1, 0, 0}, true, 4.0f},       // from the side
      {{-3, 0, 0}, {3, 0, 4}, true, 5.0f},       // slanted, onto the near face
      {{0, 0, 10}, {0, 0, 1}, false, 0.0f},      // box behind
      {{0, 0, 0}, {0, 1, 1}, false, 0.0f},       // passes above
  };
  for (const Case& c : cases) {
    // No row expects -1, so a miss has to write 0 to the out argument rather than leave it alone.
    float distance = -1.0f;
    EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.direction), distance), c.hit)
        << c.origin.x << "," << c.origin.y << "," << c.origin.z;
    EXPECT_NEAR(distance, c.distance, 1e-4f);
  }
}

TEST(PlaneGeometry, RaycastSidesAndTranslate) {
  const Plane ground(Vec3::up, Vector3(0, 2, 0));  // y = 2, facing up
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float enter;
  };
  // A miss can still carry information: a plane behind the origin reports its negative distance, a
  // parallel ray reports 0. In the slanted row the ray drops 0.8 per unit travelled, so the 4
  // units down to y = 2 take 5.
  const Case cases[] = {
      {{0, 10, 0}, {0, -1, 0}, true, 8.0f},   // from above, toward it
      {{0, -1, 0}, {0, 1, 0}, true, 3.0f},    // from below, toward it
      {{0, 10, 0}, {0, 1, 0}, false, -8.0f},  // plane behind: negative enter
      {{0, 5, 0}, {1, 0, 0}, false, 0.0f},    // parallel
      {{0, 6, 0}, {3, -4, 0}, true, 5.0f},    // slanted
  };
  for (const Case& c : cases) {
    float enter = 99.0f;
    EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit) << c.origin.y;
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 7, 1)), 5.0f);
  EXPECT_TRUE(ground.GetSide(Vector3(0, 3, 0)));
  // A point exactly on the plane does not count as being on its positive side.
  EXPECT_FALSE(ground.GetSide(Vector3(0, 2, 0)));
  EXPECT_TRUE(ground.SameSide(Vector3(0, 1, 0), Vector3(9, -4, 2)));
  EXPECT_FALSE(ground.SameSide(Vector3(0, 1, 0), Vector3(0, 3, 0)));
  // The point is at signed distance -8, so it moves 8 along the normal, from y = -6 to y = 2, and
  // keeps x and z.
  ExpectNear(ground.ClosestPointOnPlane(Vector3(4, -6, 1)), Vector3(4, 2, 1));
  // Flipping negates the normal and the distance together: the same surface stays, and a point 1
  // above it now measures -1.
  EXPECT_FLOAT_EQ(ground.flipped().GetDistanceToPoint(Vector3(0, 3, 0)), -1.0f);

  // Moving the plane up by 3 puts y = 5 on it.
  Plane moved = Plane::Translate(ground, Vector3(1, 3, 0));
  EXPECT_NEAR(moved.GetDistanceToPoint(Vector3(0, 5, 0)), 0.0f, 1e-6f);

  // Three points clockwise seen from -z give a plane facing -z.
  Plane p(Vector3(0, 0, 1), Vector3(0, 1, 1), Vector3(1, 0, 1));
  ExpectNear(p.normal, Vec3::back);
  // Points p on a plane satisfy Dot(normal, p) + distance = 0. With normal (0, 0, -1) and z = 1
  // that makes the distance +1.
  EXPECT_FLOAT_EQ(p.distance, 1.0f);
}

TEST(RectArea, EdgesContainsOverlapsAndNormalized) {
  Rect r(1, 2, 4, 6);
  EXPECT_EQ(r.max(), Vector2(5, 8));
  EXPECT_EQ(r.center(), Vector2(3, 5));
  r.set_xMin(0);  // the right edge stays
  EXPECT_EQ(r, Rect(0, 2, 5, 6));
  // The lower edge stays at y = 2, so the height becomes 8.
  r.set_yMax(10);
  EXPECT_EQ(r, Rect::MinMaxRect(0, 2, 5, 10));

  const Rect box(0, 0, 10, 10);
  struct Case {
    Vector2 point;
    bool inside;
  };
  // Minimum edges belong to the rectangle and maximum edges do not, so two rectangles side by side
  // do not both contain a point on their shared edge.
  const Case points[] = {{{0, 0}, true},   {{5, 5}, true},       {{10, 5}, false},
                         {{5, 10}, false}, {{-0.01f, 5}, false}, {{9.99f, 9.99f}, true}};
  for (const Case& c : points)
    EXPECT_EQ(box.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
  EXPECT_TRUE(box.Contains(Vector3(1, 1, -50)));
  // This covers the same 0 to 10 area as box, but with negative sizes. Contains and Overlaps
  // accept such a rectangle when their last argument is true.
  const Rect inverted(10, 10, -10, -10);
  EXPECT_FALSE(inverted.Contains(Vector2(5, 5)));
  EXPECT_TRUE(inverted.Contains(Vector2(5, 5), true));

  EXPECT_TRUE(box.Overlaps(Rect(9, 9, 5, 5)));
  EXPECT_FALSE(box.Overlaps(Rect(10, 0, 5, 5)));  // touching edges only
  EXPECT_FALSE(box.Overlaps(inverted));
  EXPECT_TRUE(box.Overlaps(inverted, true));

  EXPECT_EQ(Rect::NormalizedToPoint(Rect(2, 4, 8, 4), Vector2(0.5f, 0.25f)), Vector2(6, 5));
  // Coordinates outside 0 to 1 are clamped first: (2, -1) becomes (1, 0), the corner (10, 4). The
  // inverse below clamps its result in the same way.
  EXPECT_EQ(Rect::NormalizedToPoint(Rect(2, 4, 8, 4), Vector2(2, -1)), Vector2(10, 4));
  EXPECT_EQ(Rect::PointToNormalized(Rect(2, 4, 8, 4), Vector2(6, 5)), Vector2(0.5f, 0.25f));
  EXPECT_EQ(Rect::PointToNormalized(Rect(2, 4, 8, 4), Vector2(100, -100)), Vector2(1, 0));
}

}  // namespace
}  // namespace engine
