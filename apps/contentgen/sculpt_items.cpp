#include "sculpt_items.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A shape as a function of the grid point: v from 0 (bottom pole) to 1 (top
// pole), theta the angle around the vertical axis, and the unit direction.
using ShapeFn = std::function<glm::vec3(float v, float theta, const glm::vec3& dir)>;

struct ProfilePoint {
  float v, radius, height;
};

// Linear interpolation along a profile of (v, radius, height) points.
glm::vec2 Profile(const std::vector<ProfilePoint>& points, float v) {
  if (v <= points.front().v) return {points.front().radius, points.front().height};
  for (std::size_t i = 1; i < points.size(); ++i)
    if (v <= points[i].v) {
      const ProfilePoint& a = points[i - 1];
      const ProfilePoint& b = points[i];
      const float t = (v - a.v) / (b.v - a.v);
      return {a.radius + (b.radius - a.radius) * t, a.height + (b.height - a.height) * t};
    }
  return {points.back().radius, points.back().height};
}

float Window(float v, float from, float to) {
  if (v <= from || v >= to) return 0.0f;
  return std::sin(kPi * (v - from) / (to - from));
}

glm::vec3 Revolve(float radius, float height, float theta) {
  return {radius * std::cos(theta), height, radius * std::sin(theta)};
}

// A rough lump of dough: a squashed ball with a few soft bumps.
glm::vec3 Lump(float, float, const glm::vec3& d) {
  const float bumps = 0.05f * std::sin(3.0f * d.x + 1.3f) * std::sin(2.0f * d.y + 0.7f) +
                      0.04f * std::sin(4.0f * d.z + 2.0f * d.y + 0.4f) + 0.03f * std::cos(5.0f * d.x - 3.0f * d.z);
  const float r = 0.4f * (1.0f + bumps);
  return {d.x * r, d.y * r * 0.88f - 0.04f, d.z * r};
}

// A cupcake: a pleated paper cup, a frosting swirl in three tiers that
// overhangs the cup, and a cherry on top.
glm::vec3 Cupcake(float v, float theta, const glm::vec3&) {
  static const std::vector<ProfilePoint> profile = {
      {0.00f, 0.00f, -0.42f}, {0.07f, 0.25f, -0.42f}, {0.10f, 0.27f, -0.40f}, {0.42f, 0.36f, -0.03f},
      {0.47f, 0.37f, 0.00f},  {0.50f, 0.43f, 0.04f},  {0.56f, 0.43f, 0.11f},  {0.62f, 0.35f, 0.17f},
      {0.66f, 0.35f, 0.20f},  {0.72f, 0.26f, 0.28f},  {0.76f, 0.26f, 0.31f},  {0.83f, 0.15f, 0.39f},
      {0.88f, 0.07f, 0.45f},  {0.91f, 0.04f, 0.47f},  {0.94f, 0.075f, 0.52f}, {0.97f, 0.06f, 0.58f},
      {1.00f, 0.00f, 0.61f}};
  glm::vec2 p = Profile(profile, v);
  // Pleats of the paper cup, and a spiral on the frosting.
  p.x *= 1.0f + 0.05f * Window(v, 0.09f, 0.45f) * std::cos(18.0f * theta);
  p.x *= 1.0f + 0.07f * Window(v, 0.49f, 0.88f) * std::sin(3.0f * theta + 22.0f * v);
  return Revolve(p.x, p.y, theta);
}

// A vase: a foot, a fluted belly, a narrow neck and a flared lip around an
// opening.
glm::vec3 Vase(float v, float theta, const glm::vec3&) {
  static const std::vector<ProfilePoint> profile = {
      {0.00f, 0.00f, -0.46f}, {0.06f, 0.17f, -0.46f}, {0.10f, 0.19f, -0.43f}, {0.14f, 0.16f, -0.39f},
      {0.28f, 0.27f, -0.25f}, {0.40f, 0.34f, -0.10f}, {0.50f, 0.34f, 0.00f},  {0.62f, 0.24f, 0.15f},
      {0.72f, 0.12f, 0.27f},  {0.80f, 0.11f, 0.36f},  {0.86f, 0.19f, 0.45f},  {0.89f, 0.21f, 0.47f},
      {0.92f, 0.16f, 0.47f},  {1.00f, 0.00f, 0.38f}};
  glm::vec2 p = Profile(profile, v);
  p.x *= 1.0f + 0.035f * Window(v, 0.16f, 0.64f) * std::cos(10.0f * theta);
  return Revolve(p.x, p.y, theta);
}

// The teddy bear, sitting, as a signed distance: body, head, ears, muzzle,
// nose, arms and legs blended smoothly.
float Ellipsoid(const glm::vec3& p, const glm::vec3& c, const glm::vec3& r) {
  const glm::vec3 q = (p - c) / r;
  return (glm::length(q) - 1.0f) * std::min({r.x, r.y, r.z});
}

float SmoothMin(float a, float b, float k) {
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1.0f - h);
}

float TeddyDistance(const glm::vec3& p) {
  float d = Ellipsoid(p, {0.0f, -0.17f, 0.02f}, {0.27f, 0.29f, 0.24f});                      // body
  d = SmoothMin(d, Ellipsoid(p, {0.0f, 0.2f, 0.0f}, {0.22f, 0.2f, 0.2f}), 0.05f);              // head
  for (float side : {-1.0f, 1.0f}) {
    d = SmoothMin(d, Ellipsoid(p, {side * 0.17f, 0.37f, 0.02f}, {0.085f, 0.085f, 0.05f}), 0.03f);  // ears
    d = SmoothMin(d, Ellipsoid(p, {side * 0.27f, -0.08f, -0.07f}, {0.085f, 0.16f, 0.085f}), 0.04f);  // arms
    d = SmoothMin(d, Ellipsoid(p, {side * 0.15f, -0.38f, -0.16f}, {0.1f, 0.08f, 0.15f}), 0.04f);   // legs
  }
  d = SmoothMin(d, Ellipsoid(p, {0.0f, 0.15f, -0.17f}, {0.1f, 0.075f, 0.07f}), 0.03f);  // muzzle
  d = SmoothMin(d, Ellipsoid(p, {0.0f, 0.18f, -0.24f}, {0.04f, 0.03f, 0.03f}), 0.01f);  // nose
  return d;
}

// The farthest surface point along the ray from the bear's middle: marched
// inward from outside, then refined.
glm::vec3 Teddy(float, float, const glm::vec3& d) {
  const glm::vec3 c(0.0f, -0.05f, 0.0f);
  float outside = 0.8f;
  float t = outside;
  for (; t > 0.0f; t -= 0.004f) {
    if (TeddyDistance(c + d * t) < 0.0f) break;
    outside = t;
  }
  if (t <= 0.0f) return c;
  float inside = t;
  for (int i = 0; i < 24; ++i) {
    const float mid = 0.5f * (inside + outside);
    (TeddyDistance(c + d * mid) < 0.0f ? inside : outside) = mid;
  }
  return c + d * (0.5f * (inside + outside));
}

ShapeFn ShapeOf(const std::string& item) {
  if (item == "cupcake") return Cupcake;
  if (item == "teddy") return Teddy;
  if (item == "vase") return Vase;
  return nullptr;
}

// Smooth normals of a shape on the grid, with the seam and the poles welded.
std::vector<glm::vec3> GridNormals(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& tris,
                                   const std::function<std::uint32_t(std::uint32_t)>& weld) {
  std::vector<glm::vec3> sum(positions.size(), glm::vec3(0.0f));
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const glm::vec3& a = positions[tris[i]];
    const glm::vec3 n = glm::cross(positions[tris[i + 1]] - a, positions[tris[i + 2]] - a);
    for (int k = 0; k < 3; ++k) sum[weld(tris[i + static_cast<std::size_t>(k)])] += n;
  }
  std::vector<glm::vec3> normals(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const glm::vec3 n = sum[weld(static_cast<std::uint32_t>(i))];
    const float len = glm::length(n);
    normals[i] = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  return normals;
}

}  // namespace

bool IsSculptItem(const std::string& item) { return static_cast<bool>(ShapeOf(item)); }

GlbModel MakeSculptItemModel(const SculptItemOptions& o) {
  const ShapeFn item = ShapeOf(o.item);
  const int rings = std::max(o.rings, 4);
  const int segments = std::max(o.segments, 6);
  engine::MeshData mesh;
  mesh.name = o.name;
  std::vector<glm::vec3> lump;
  std::vector<glm::vec3> dirs;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = kPi * v;  // 0 at the bottom
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
      const glm::vec3 d(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
      dirs.push_back(d);
      mesh.positions.push_back(item ? item(v, theta, d) : d * 0.4f);
      lump.push_back(Lump(v, theta, d));
      const glm::vec3 along(-std::sin(theta), 0.0f, std::cos(theta));
      mesh.tangents.emplace_back(along, 1.0f);
      mesh.uv0.emplace_back(static_cast<float>(s) / static_cast<float>(segments), v);
    }
  }
  const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  const auto weld = [&](std::uint32_t i) -> std::uint32_t {
    const int r = static_cast<int>(i) / (segments + 1);
    const int s = static_cast<int>(i) % (segments + 1);
    if (r == 0) return at(0, 0);
    if (r == rings) return at(rings, 0);
    return at(r, s % segments);
  };
  // Triangles wound on the unit sphere (front: clockwise, facing out), so
  // that both shapes, each a smooth deformation of it, keep one winding.
  std::vector<std::uint32_t> tris;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
      for (const std::array<std::uint32_t, 3>& t : {std::array<std::uint32_t, 3>{a, c, b}, {b, c, d}}) {
        if (r == 0 && (t[0] == a && t[2] == b)) continue;        // degenerate at the bottom pole
        if (r == rings - 1 && (t[1] == c && t[2] == d)) continue;  // and at the top pole
        const glm::vec3 n = glm::cross(dirs[t[1]] - dirs[t[0]], dirs[t[2]] - dirs[t[0]]);
        const glm::vec3 centre = (dirs[t[0]] + dirs[t[1]] + dirs[t[2]]) / 3.0f;
        if (glm::dot(n, centre) >= 0.0f)
          tris.insert(tris.end(), {t[0], t[1], t[2]});
        else
          tris.insert(tris.end(), {t[0], t[2], t[1]});
      }
    }
  mesh.normals = GridNormals(mesh.positions, tris, weld);
  const std::vector<glm::vec3> lumpNormals = GridNormals(lump, tris, weld);
  mesh.subMeshes.push_back(std::move(tris));

  engine::BlendShape shape{"Lump", {engine::BlendShapeFrame{}}};
  engine::BlendShapeFrame& frame = shape.frames[0];
  for (std::size_t i = 0; i < lump.size(); ++i) {
    frame.deltaVertices.push_back(lump[i] - mesh.positions[i]);
    frame.deltaNormals.push_back(lumpNormals[i] - mesh.normals[i]);
  }
  mesh.blendShapes = {shape};

  return OneMeshModel(std::move(mesh), "Body", o.name, o.color);
}

}  // namespace contentgen
