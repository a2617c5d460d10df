/*
 * Builds a camera-facing strip from a polyline. AppendRibbon places a pair of vertices around each
 * point and joins successive pairs with two triangles, adding to what the mesh already holds, so
 * several ribbons can share one mesh. RibbonGeometry starts from an empty mesh, adds a single
 * ribbon and passes the result on with its box. Positions are in world space already, hence the
 * identity matrix.
 */
#include "engine/render/ribbon.h"

#include <cmath>
#include <limits>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

Camera* FacingCamera() {
  if (Camera* c = Camera::main()) return c;
  auto all = Camera::allCameras();
  return all.empty() ? nullptr : all.front();
}

void AppendRibbon(const std::vector<Vector3>& points, const RibbonStyle& style, MeshData& mesh, std::size_t subMesh,
                  Vector3& lo, Vector3& hi) {
  const std::size_t n = points.size();
  if (n < 2) return;
  if (mesh.subMeshes.size() <= subMesh) mesh.subMeshes.resize(subMesh + 1);
  auto& tris = mesh.subMeshes[subMesh];
  const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size());
  // A loop repeats its first point as a last pair, so t can end at 1 there while the first pair
  // keeps 0: 4 points give 5 pairs and 4 quads.
  const std::size_t count = style.loop ? n + 1 : n;
  Vector3 lastSide(1.0f, 0.0f, 0.0f);
  for (std::size_t k = 0; k < count; ++k) {
    const Vector3& p = points[k % n];
    const float t = static_cast<float>(k) / static_cast<float>(count - 1);
    // Direction along the line at this point: the average of both segments.
    Vector3 prev = k > 0 ? points[(k - 1) % n] : (style.loop ? points[n - 1] : p);
    // In a loop the closing pair sees the same neighbours as pair 0, so both ends get the same
    // direction and the seam meets.
    Vector3 next = k + 1 < count ? points[(k + 1) % n] : (style.loop ? points[1 % n] : p);
    Vector3 dir = next - prev;
    Vector3 side = glm::cross(dir, style.viewer - p);
    float len2 = glm::dot(side, side);
    // Coinciding neighbours, or a view straight along the line, leave no usable cross product; the
    // previous side is reused then. The negated comparison also catches NaN.
    if (!(len2 > 1e-14f) || !std::isfinite(len2)) side = lastSide;
    else side *= 1.0f / std::sqrt(len2);
    lastSide = side;
    const float w = style.width ? style.width(t) : 1.0f;
    const Vector4 c = (style.color ? style.color(t) : Color::white()).ToVector4();
    const Vector3 half = side * (0.5f * (std::isfinite(w) ? w : 0.0f));
    const Vector3 normal = style.viewer - p;
    for (int s = 0; s < 2; ++s) {
      Vector3 v = s == 0 ? p + half : p - half;
      mesh.positions.push_back(v);
      mesh.normals.push_back(normal);
      mesh.colors.push_back(c);
      mesh.uv0.push_back(Vector2(t, static_cast<float>(s)));
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    if (k + 1 < count) {
      // With base 0 and k = 1, a is 2 and the quad becomes (2, 4, 5) and (2, 5, 3).
      std::uint32_t a = base + static_cast<std::uint32_t>(2 * k);
      tris.insert(tris.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
  }
}

bool RibbonGeometry(const std::vector<Vector3>& points, const RibbonStyle& style, MeshData& mesh, Bounds& bounds,
                    RenderGeometry& out) {
  mesh = MeshData();
  // The box starts inside out so that the first vertex sets both corners.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  AppendRibbon(points, style, mesh, 0, lo, hi);
  if (mesh.positions.empty()) return false;
  bounds = Bounds((lo + hi) * 0.5f, hi - lo);
  out.mesh = &mesh;
  out.localToWorld = Mat4::Identity();
  out.worldBounds = bounds;
  return true;
}

}  // namespace engine
