/*
 * Splits indexed triangles by signed distance to a plane. Split measures the vertices first, then
 * sends each usable triangle, whole or in pieces, to one of two SideBuilder objects. A builder
 * copies a vertex when it is first used and remembers the edges it has cut, so shared vertices
 * stay shared within a side. Both builders refer to the same source mesh and distance list, which
 * must stay alive and unchanged until Take moves the finished data out.
 */
#include "sculpt/mesh_plane_splitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

using engine::BlendShape;
using engine::BlendShapeFrame;
using engine::BoneWeight;
using engine::MeshData;

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 NormalizedOrSame(const glm::vec3& v) {
  const float length = glm::length(v);
  // Two opposite vectors mixed halfway give length zero, which cannot be divided by, so such a
  // vector is returned unchanged.
  return length > 0.0f && std::isfinite(length) ? v / length : v;
}

// A corner of an output triangle: a source vertex, or the point where the
// plane cuts the edge between two source vertices.
struct Corner {
  uint32_t a = 0;
  uint32_t b = 0;
  bool cut = false;
};

Corner Keep(uint32_t v) { return Corner{v, v, false}; }
// Sorting the ends gives an edge one identity whichever way a triangle walks it: (7, 3) and (3, 7)
// both become a = 3, b = 7.
Corner CutBetween(uint32_t a, uint32_t b) { return Corner{std::min(a, b), std::max(a, b), true}; }

// The mesh being built for one side of the plane.
class SideBuilder {
 public:
  // Sets up everything that does not depend on vertices. Bind poses are copied whole so that bone
  // indices stay valid, and shapes and frames keep their source order so that the vertex code can
  // address them by the same s and f.
  SideBuilder(const MeshData& source, const std::vector<double>& distance)
      : src_(source), distance_(distance), remap_(source.positions.size(), kUnset) {
    out_.bindPoses = src_.bindPoses;
    out_.subMeshes.resize(src_.subMeshes.size());
    for (const BlendShape& shape : src_.blendShapes) {
      BlendShape copy;
      copy.name = shape.name;
      for (const BlendShapeFrame& frame : shape.frames) {
        BlendShapeFrame f;
        f.weight = frame.weight;
        copy.frames.push_back(std::move(f));
      }
      out_.blendShapes.push_back(std::move(copy));
    }
  }

  void Triangle(std::size_t subMesh, const Corner& x, const Corner& y, const Corner& z) {
    std::vector<uint32_t>& list = out_.subMeshes[subMesh];
    list.push_back(Resolve(x));
    list.push_back(Resolve(y));
    list.push_back(Resolve(z));
  }

  MeshData Take() { return std::move(out_); }

 private:
  static constexpr uint32_t kUnset = 0xffffffffu;

  uint32_t Resolve(const Corner& c) { return c.cut ? CutVertex(c.a, c.b) : Vertex(c.a); }

  // Optional channels grow only when the source has them, so each output channel is either empty
  // or as long as the positions. This needs every non-empty source channel to hold an entry for
  // each vertex.
  uint32_t Vertex(uint32_t v) {
    if (remap_[v] != kUnset) return remap_[v];
    const uint32_t index = static_cast<uint32_t>(out_.positions.size());
    out_.positions.push_back(src_.positions[v]);
    if (!src_.normals.empty()) out_.normals.push_back(src_.normals[v]);
    if (!src_.tangents.empty()) out_.tangents.push_back(src_.tangents[v]);
    if (!src_.colors.empty()) out_.colors.push_back(src_.colors[v]);
    if (!src_.uv0.empty()) out_.uv0.push_back(src_.uv0[v]);
    if (!src_.uv1.empty()) out_.uv1.push_back(src_.uv1[v]);
    if (!src_.boneWeights.empty()) out_.boneWeights.push_back(src_.boneWeights[v]);
    for (std::size_t s = 0; s < src_.blendShapes.size(); ++s)
      for (std::size_t f = 0; f < src_.blendShapes[s].frames.size(); ++f) {
        const BlendShapeFrame& from = src_.blendShapes[s].frames[f];
        BlendShapeFrame& to = out_.blendShapes[s].frames[f];
        // Read without an emptiness test, unlike the normal and tangent deltas, so every frame
        // must carry a position delta for each vertex.
        to.deltaVertices.push_back(from.deltaVertices[v]);
        if (!from.deltaNormals.empty()) to.deltaNormals.push_back(from.deltaNormals[v]);
        if (!from.deltaTangents.empty()) to.deltaTangents.push_back(from.deltaTangents[v]);
      }
    remap_[v] = index;
    return index;
  }

  // a < b: the parameter is always measured from the lower index, so both
  // triangles sharing an edge make the very same vertex.
  uint32_t CutVertex(uint32_t a, uint32_t b) {
    // The lower index fills the upper 32 bits and the higher index the lower 32, so two different
    // edges cannot share a key.
    const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
    if (auto it = cuts_.find(key); it != cuts_.end()) return it->second;

    const double da = distance_[a], db = distance_[b];
    // The ends lie on opposite sides of the plane, so da - db cannot be zero. With da = 3 and db =
    // -1, t is 3 / 4 = 0.75, and b is the nearer end.
    const float t = static_cast<float>(std::clamp(da / (da - db), 0.0, 1.0));
    const uint32_t nearer = std::fabs(da) <= std::fabs(db) ? a : b;
    auto mix = [t](const auto& x, const auto& y) { return x + (y - x) * t; };

    const uint32_t index = static_cast<uint32_t>(out_.positions.size());
    out_.positions.push_back(mix(src_.positions[a], src_.positions[b]));
    // Mixing unit normals shortens them: halfway between (1, 0, 0) and (0, 1, 0) the length is
    // about 0.71, so it is restored to 1.
    if (!src_.normals.empty()) out_.normals.push_back(NormalizedOrSame(mix(src_.normals[a], src_.normals[b])));
    if (!src_.tangents.empty()) {
      const glm::vec3 dir = NormalizedOrSame(mix(glm::vec3(src_.tangents[a]), glm::vec3(src_.tangents[b])));
      // The sign in w is copied, because mixing +1 and -1 could give 0 and lose the handedness.
      out_.tangents.emplace_back(dir, src_.tangents[nearer].w);
    }
    if (!src_.colors.empty()) out_.colors.push_back(mix(src_.colors[a], src_.colors[b]));
    if (!src_.uv0.empty()) out_.uv0.push_back(mix(src_.uv0[a], src_.uv0[b]));
    if (!src_.uv1.empty()) out_.uv1.push_back(mix(src_.uv1[a], src_.uv1[b]));
    // Each weight belongs to a bone index, and indices cannot be interpolated, so one end's whole
    // set is taken; a tie goes to a.
    if (!src_.boneWeights.empty()) out_.boneWeights.push_back(src_.boneWeights[nearer]);
    for (std::size_t s = 0; s < src_.blendShapes.size(); ++s)
      for (std::size_t f = 0; f < src_.blendShapes[s].frames.size(); ++f) {
        const BlendShapeFrame& from = src_.blendShapes[s].frames[f];
        BlendShapeFrame& to = out_.blendShapes[s].frames[f];
        // Uses the same t as the position and no normalising, so the deformed cut vertex stays on
        // the straight line between its deformed ends.
        to.deltaVertices.push_back(mix(from.deltaVertices[a], from.deltaVertices[b]));
        if (!from.deltaNormals.empty()) to.deltaNormals.push_back(mix(from.deltaNormals[a], from.deltaNormals[b]));
        if (!from.deltaTangents.empty())
          to.deltaTangents.push_back(mix(from.deltaTangents[a], from.deltaTangents[b]));
      }
    cuts_.emplace(key, index);
    return index;
  }

  const MeshData& src_;
  const std::vector<double>& distance_;
  MeshData out_;
  std::vector<uint32_t> remap_;
  // Edge key to output index. Each side has its own map, so an edge cut for both sides yields one
  // vertex in each part.
  std::unordered_map<uint64_t, uint32_t> cuts_;
};

}  // namespace

bool MeshPlaneSplitter::Split(const MeshData& mesh, const engine::Vector3& planeNormal,
                              const engine::Vector3& planePoint, Result& out, std::string& problem) {
  // Clears any earlier result even when the call fails. The source mesh must therefore not be a
  // part of this same Result, or it would be emptied before it is read.
  out = Result();
  const glm::dvec3 n(planeNormal);
  const double length = glm::length(n);
  if (!Finite(planeNormal) || !(length > 0.0) || !std::isfinite(length)) {
    problem = "the plane's normal is zero or not finite";
    return false;
  }
  if (!Finite(planePoint)) {
    problem = "the plane's point is not finite";
    return false;
  }
  const glm::dvec3 unit = n / length;
  // The plane's signed distance from the origin along the unit normal. Normal (0, 2, 0) and point
  // (5, 3, 0) give 3, so a vertex at y = 4 has distance 1.
  const double offset = glm::dot(unit, glm::dvec3(planePoint));

  // Signed distances, and the tolerance within which a vertex lies on the
  // plane: a millionth of the largest coordinate in play.
  const std::size_t count = mesh.positions.size();
  std::vector<double> distance(count, 0.0);
  double scale = std::fabs(offset);
  for (std::size_t v = 0; v < count; ++v) {
    const glm::vec3& p = mesh.positions[v];
    // Skipping the vertex keeps a NaN or infinity out of the scale, and so out of the tolerance
    // for all other vertices.
    if (!Finite(p)) continue;
    distance[v] = glm::dot(unit, glm::dvec3(p)) - offset;
    scale = std::max({scale, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y)),
                      std::fabs(static_cast<double>(p.z))});
  }
  const double onPlane = scale * 1e-6;
  // With a scale of 200 the tolerance is 0.0002: a distance of 0.0001 gives 0, and 0.001 gives 1.
  auto sideOf = [&](uint32_t v) { return distance[v] > onPlane ? 1 : (distance[v] < -onPlane ? -1 : 0); };

  SideBuilder upper(mesh, distance), lower(mesh, distance);
  auto builder = [&](int side) -> SideBuilder& { return side > 0 ? upper : lower; };

  for (std::size_t s = 0; s < mesh.subMeshes.size(); ++s) {
    const std::vector<uint32_t>& list = mesh.subMeshes[s];
    // An incomplete triangle at the end is ignored: 7 indices make two triangles.
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const uint32_t v[3] = {list[i], list[i + 1], list[i + 2]};
      // Must come before the finite test, which reads positions through these indices.
      if (v[0] >= count || v[1] >= count || v[2] >= count) {
        ++out.badIndexTriangles;
        continue;
      }
      if (!Finite(mesh.positions[v[0]]) || !Finite(mesh.positions[v[1]]) || !Finite(mesh.positions[v[2]])) {
        ++out.nonFiniteTriangles;
        continue;
      }
      const int side[3] = {sideOf(v[0]), sideOf(v[1]), sideOf(v[2])};
      const bool anyAbove = side[0] > 0 || side[1] > 0 || side[2] > 0;
      const bool anyBelow = side[0] < 0 || side[1] < 0 || side[2] < 0;

      // Corners on the plane have no say: sides (0, 1, 1) go up and (0, 0, -1) go down. Only three
      // zeros need the face direction.
      if (!anyAbove || !anyBelow) {
        int target = anyAbove ? 1 : -1;
        if (!anyAbove && !anyBelow) {
          const glm::vec3& a = mesh.positions[v[0]];
          const glm::vec3 face = glm::cross(mesh.positions[v[1]] - a, mesh.positions[v[2]] - a);
          target = glm::dot(glm::dvec3(face), unit) > 0.0 ? 1 : -1;
        }
        builder(target).Triangle(s, Keep(v[0]), Keep(v[1]), Keep(v[2]));
        continue;
      }

      // The plane crosses the triangle. Turn it (keeping its winding) so
      // that corner 0 is the one on the plane, or else the one alone on its
      // side.
      int first = 0;
      // At most one corner can be on the plane here, since one is above and another below.
      const int zeros = (side[0] == 0) + (side[1] == 0) + (side[2] == 0);
      for (int k = 0; k < 3; ++k) {
        const int other1 = side[(k + 1) % 3], other2 = side[(k + 2) % 3];
        // For sides (1, -1, 1) the lone corner is k = 1, so vertices 10, 11, 12 become p = 11, q =
        // 12, r = 10, the same cyclic order.
        if (zeros == 1 ? side[k] == 0 : (other1 == other2 && other1 != side[k])) {
          first = k;
          break;
        }
      }
      const uint32_t p = v[first], q = v[(first + 1) % 3], r = v[(first + 2) % 3];
      if (zeros == 1) {
        // p on the plane, q and r on opposite sides: one cut, through p.
        const Corner x = CutBetween(q, r);
        // The cut point x lies between q and r, so both pieces list their corners in the order of
        // p, q, r and keep the winding.
        builder(sideOf(q)).Triangle(s, Keep(p), Keep(q), x);
        builder(sideOf(r)).Triangle(s, Keep(p), x, Keep(r));
      } else {
        // p alone on its side: a triangle there, a quad on the other.
        const Corner pq = CutBetween(p, q), pr = CutBetween(p, r);
        builder(sideOf(p)).Triangle(s, Keep(p), pq, pr);
        // With no corner on the plane, q and r share a side, so one builder takes the whole quad
        // pq, q, r, pr, divided along the diagonal from pq to r.
        SideBuilder& other = builder(sideOf(q));
        other.Triangle(s, pq, Keep(q), Keep(r));
        other.Triangle(s, pq, Keep(r), pr);
      }
    }
  }

  out.upper = upper.Take();
  out.lower = lower.Take();
  out.upper.name = mesh.name;
  out.lower.name = mesh.name;
  problem.clear();
  return true;
}
