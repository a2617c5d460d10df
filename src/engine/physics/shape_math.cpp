/*
 * Answers ray and closest-point queries with stateless functions that work in whatever frame their
 * arguments share. Boxes and convex solids are clipped one slab or plane at a time, keeping the
 * latest entry and the earliest exit, while spheres and capsules solve a quadratic for its nearer
 * root. RayCapsule joins two RaySphere calls with its own cylinder test, and RayConvex asks
 * InsideConvex first. dir is not normalized here, so t is a distance only when dir has length one.
 * RayAabb and RayTriangle use their reference outputs as working storage, so those mean nothing
 * after a false return; the other ray tests leave hit untouched on a miss.
 */
#include "engine/physics/shape_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::shape_math {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

// The range belongs to the whole line, so t0 is negative when the origin is inside the box or past
// it, and the caller cuts it to its own limits. On one axis, origin 0, dir 2 and a box from 4 to
// 10 give 2 to 5.
bool RayAabb(const Vector3& origin, const Vector3& dir, const Vector3& min, const Vector3& max, float& t0,
             float& t1) {
  t0 = -kInf;
  t1 = kInf;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to the slab either starts outside it and misses, or puts no limit on the
    // range. Dividing instead would turn an origin lying on a plane into 0 * infinity, a NaN.
    if (dir[i] == 0.0f) {
      if (origin[i] < min[i] || origin[i] > max[i]) return false;
      continue;
    }
    float inv = 1.0f / dir[i];
    float a = (min[i] - origin[i]) * inv;
    float b = (max[i] - origin[i]) * inv;
    // A ray running down the axis meets the max plane first; the swap keeps a as the entry.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// The box is centred on the origin and lined up with the axes, so the ray has to be brought into
// its frame first. An origin on the surface counts as inside.
bool RayBox(const Vector3& origin, const Vector3& dir, const Vector3& halfExtents, float tMax, LocalHit& hit) {
  if (std::abs(origin.x) <= halfExtents.x && std::abs(origin.y) <= halfExtents.y &&
      std::abs(origin.z) <= halfExtents.z)
    return false;  // starts inside
  float tEnter = -kInf, tExit = kInf;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0.0f) {
      if (std::abs(origin[i]) > halfExtents[i]) return false;
      continue;
    }
    float inv = 1.0f / dir[i];
    float a = (-halfExtents[i] - origin[i]) * inv;
    float b = (halfExtents[i] - origin[i]) * inv;
    if (a > b) std::swap(a, b);
    // Strictly greater: a ray entering exactly through an edge keeps the normal of the lower axis.
    if (a > tEnter) {
      tEnter = a;
      enterAxis = i;
    }
    tExit = std::min(tExit, b);
    if (tEnter > tExit) return false;
  }
  if (enterAxis < 0 || tEnter < 0.0f || tEnter > tMax) return false;
  hit.t = tEnter;
  hit.normal = Vector3(0.0f);
  hit.normal[enterAxis] = dir[enterAxis] > 0.0f ? -1.0f : 1.0f;
  return true;
}

bool RaySphere(const Vector3& origin, const Vector3& dir, const Vector3& center, float radius, float tMax,
               LocalHit& hit) {
  Vector3 oc = origin - center;
  // Squared distance from the surface's centre less the squared radius. From 5 away, radius 1 and
  // a unit dir straight at the centre: c = 24, b = -5, disc = 1, t = 4.
  float c = glm::dot(oc, oc) - radius * radius;
  if (c <= 0.0f) return false;  // starts inside
  float a = glm::dot(dir, dir);
  if (a == 0.0f) return false;
  float b = glm::dot(oc, dir);
  // With the origin outside, b >= 0 leaves no root ahead of it. b is half the usual linear term,
  // which is why no 2 or 4 appears below.
  if (b >= 0.0f) return false;  // heading away
  float disc = b * b - a * c;
  if (disc < 0.0f) return false;
  float t = (-b - std::sqrt(disc)) / a;
  if (t < 0.0f || t > tMax) return false;
  hit.t = t;
  hit.normal = Vec3::Normalized(origin + dir * t - center);
  return true;
}

// The first entry into a union of solids is the earliest entry into one of its parts, so the
// nearest of two caps and a cylinder wins.
bool RayCapsule(const Vector3& origin, const Vector3& dir, const Vector3& a, const Vector3& b, float radius,
                float tMax, LocalHit& hit) {
  Vector3 nearest = ClosestPointOnSegment(origin, a, b);
  if (glm::dot(origin - nearest, origin - nearest) <= radius * radius) return false;  // starts inside
  bool found = false;
  LocalHit best;
  best.t = kInf;
  LocalHit cap;
  if (RaySphere(origin, dir, a, radius, tMax, cap) && cap.t < best.t) {
    best = cap;
    found = true;
  }
  if (RaySphere(origin, dir, b, radius, tMax, cap) && cap.t < best.t) {
    best = cap;
    found = true;
  }
  // The cylinder between the caps.
  Vector3 ab = b - a;
  float dd = glm::dot(ab, ab);
  if (dd > 0.0f) {
    Vector3 m = origin - a;
    float md = glm::dot(m, ab), nd = glm::dot(dir, ab);
    // Removing the parts along the axis leaves a circle test across it, multiplied by dd to put
    // off a division. For a = (0,0,0), b = (0,2,0), radius 1, a ray from (3,1,0) along (-1,0,0)
    // has qa = 4, qb = -12, qc = 32, so t = 2.
    float qa = dd * glm::dot(dir, dir) - nd * nd;
    float qb = dd * glm::dot(m, dir) - nd * md;
    float qc = dd * (glm::dot(m, m) - radius * radius) - md * md;
    // Zero means the ray runs along the axis and can only enter through a cap.
    if (qa > 0.0f) {
      float disc = qb * qb - qa * qc;
      if (disc >= 0.0f) {
        float t = (-qb - std::sqrt(disc)) / qa;
        // Position along the axis times dd, so 0 to dd spans the segment; beyond that the caps
        // answer.
        float s = md + t * nd;
        if (t >= 0.0f && t <= tMax && s >= 0.0f && s <= dd && t < best.t) {
          Vector3 p = origin + dir * t;
          best.t = t;
          best.normal = Vec3::Normalized(p - (a + ab * (s / dd)));
          found = true;
        }
      }
    }
  }
  if (found) hit = best;
  return found;
}

bool InsideConvex(const Vector3& p, const std::vector<Vector4>& planes) {
  for (const Vector4& plane : planes)
    if (glm::dot(Vector3(plane), p) - plane.w > 0.0f) return false;
  // An empty list bounds nothing and would pass the loop, so it counts as outside.
  return !planes.empty();
}

bool RayConvex(const Vector3& origin, const Vector3& dir, const std::vector<Vector4>& planes, float tMax,
               LocalHit& hit) {
  if (planes.empty() || InsideConvex(origin, planes)) return false;
  // Starting the exit at tMax makes an entry beyond the ray's reach fail the range check in the
  // loop.
  float tEnter = -kInf, tExit = tMax;
  Vector3 normal(0.0f);
  for (const Vector4& plane : planes) {
    Vector3 n(plane);
    float dist = glm::dot(n, origin) - plane.w;  // > 0: outside this plane
    float denom = glm::dot(n, dir);
    if (denom == 0.0f) {
      if (dist > 0.0f) return false;
      continue;
    }
    float t = -dist / denom;
    // Heading against an outward normal enters that plane's half-space; heading along it leaves.
    if (denom < 0.0f) {
      if (t > tEnter) {
        tEnter = t;
        normal = n;
      }
    } else {
      tExit = std::min(tExit, t);
    }
    if (tEnter > tExit) return false;
  }
  if (tEnter < 0.0f) return false;
  hit.t = tEnter;
  // The plane's normal as given: it has unit length only if the plane's does.
  hit.normal = normal;
  return true;
}

bool RayTriangle(const Vector3& origin, const Vector3& dir, const Vector3& v0, const Vector3& v1,
                 const Vector3& v2, float tMax, bool cullBack, float frontSign, float& t, float& u, float& v) {
  // Slightly widens the triangle so that rounding does not let a ray slip between two triangles
  // sharing an edge.
  constexpr float kEdge = 1e-6f;
  Vector3 e1 = v1 - v0, e2 = v2 - v0;
  Vector3 p = glm::cross(dir, e2);
  float det = glm::dot(e1, p);  // = -dot(dir, cross(e1, e2)): positive when the ray meets the front
  // The ray is parallel to the plane, or the triangle has no area.
  if (det == 0.0f) return false;
  if (cullBack && det * frontSign < 0.0f) return false;
  float inv = 1.0f / det;
  Vector3 s = origin - v0;
  u = glm::dot(s, p) * inv;
  if (u < -kEdge || u > 1.0f + kEdge) return false;
  Vector3 q = glm::cross(s, e1);
  v = glm::dot(dir, q) * inv;
  if (v < -kEdge || u + v > 1.0f + kEdge) return false;
  t = glm::dot(e2, q) * inv;
  if (t < 0.0f || t > tMax) return false;
  // Takes the tolerance back out. u goes first, so that 1 - u is a valid upper limit for v.
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f - u);
  return true;
}

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  Vector3 ab = b - a;
  float dd = glm::dot(ab, ab);
  if (dd <= 0.0f) return a;
  float s = std::clamp(glm::dot(p - a, ab) / dd, 0.0f, 1.0f);
  return a + ab * s;
}

// Tries the corners and edges in turn and falls through to the face; later steps reuse the dot
// products of earlier ones, so the order matters.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  Vector3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // Beside edge ab, d1 and -d3 are p's distances along it from either end, scaled alike: d1 = 1
  // and d3 = -3 give a quarter of the way to b.
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = va + vb + vc;
  if (denom == 0.0f) return a;
  float inv = 1.0f / denom;
  return a + ab * (vb * inv) + ac * (vc * inv);
}

// Weights for a, b and c in that order, summing to one. They are not clamped, so a point outside
// the triangle gets a negative weight; a triangle without area gives everything to a.
Vector3 Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
  float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
  float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
  float denom = d00 * d11 - d01 * d01;
  if (denom == 0.0f) return Vector3(1.0f, 0.0f, 0.0f);
  float v = (d11 * d20 - d01 * d21) / denom;
  float w = (d00 * d21 - d01 * d20) / denom;
  return Vector3(1.0f - v - w, v, w);
}

}  // namespace engine::shape_math
