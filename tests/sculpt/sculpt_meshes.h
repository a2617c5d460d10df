// Mesh fixtures for the sculpt tests: a cube whose colours, uv sets and
// blend-shape deltas are linear functions of the position (so interpolated
// values can be checked exactly anywhere), and triangle-area sums.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/math/math.h"
#include "engine/data/mesh_data.h"

namespace sculpt_test {

using engine::MeshData;

inline glm::vec4 ColourAt(const glm::vec3& p) { return {p.x + 0.5f, p.y + 0.5f, p.z + 0.5f, 1.0f}; }
inline glm::vec2 Uv0At(const glm::vec3& p) { return {p.x + 2.0f * p.y, p.z - p.y}; }
inline glm::vec2 Uv1At(const glm::vec3& p) { return {p.y, p.x}; }
inline glm::vec3 DeltaAt(const glm::vec3& p) { return {p.y, 0.0f, p.x}; }
inline glm::vec3 DeltaNormalAt(const glm::vec3& p) { return {p.x, p.z, 0.0f}; }

// A cube of edge `size` around the origin, four vertices per face (outward,
// clockwise from outside). Sub-mesh 0 holds the four side faces, sub-mesh 1
// the top and bottom. Normals are the face normals, tangents the face's
// right axis with w = +1 on even faces and -1 on odd ones. Vertices below
// y = 0 are bound to bone 0, the others to bone 1 (two identity bind poses).
// One blend shape "Bulge" with a frame at 100.
inline MeshData CubeData(float size = 1.0f) {
  MeshData m;
  m.name = "cube";
  m.subMeshes.resize(2);
  const glm::vec3 axes[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  engine::BlendShapeFrame frame;
  for (int f = 0; f < 6; ++f) {
    const glm::vec3 n = axes[f][0], r = axes[f][1], u = axes[f][2];
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const float h = size * 0.5f;
    for (const glm::vec3& corner : {n - r - u, n - r + u, n + r + u, n + r - u}) {
      const glm::vec3 p = corner * h;
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.tangents.emplace_back(r, f % 2 == 0 ? 1.0f : -1.0f);
      m.colors.push_back(ColourAt(p));
      m.uv0.push_back(Uv0At(p));
      m.uv1.push_back(Uv1At(p));
      engine::BoneWeight w;
      w.boneIndex = {p.y < 0.0f ? 0 : 1, 0, 0, 0};
      w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
      m.boneWeights.push_back(w);
      frame.deltaVertices.push_back(DeltaAt(p));
      frame.deltaNormals.push_back(DeltaNormalAt(p));
    }
    std::vector<uint32_t>& list = m.subMeshes[f < 4 ? 0 : 1];
    list.insert(list.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.bindPoses = {glm::mat4(1.0f), glm::mat4(1.0f)};
  m.blendShapes.push_back(engine::BlendShape{"Bulge", {frame}});
  return m;
}

inline glm::vec3 FaceNormal(const MeshData& m, const std::vector<uint32_t>& list, std::size_t i) {
  const glm::vec3& a = m.positions[list[i]];
  return glm::cross(m.positions[list[i + 1]] - a, m.positions[list[i + 2]] - a);
}

// The summed area of the triangles of one sub-mesh, or of all (-1).
inline double Area(const MeshData& m, int subMesh = -1) {
  double sum = 0.0;
  for (std::size_t s = 0; s < m.subMeshes.size(); ++s) {
    if (subMesh >= 0 && static_cast<int>(s) != subMesh) continue;
    for (std::size_t i = 0; i + 2 < m.subMeshes[s].size(); i += 3)
      sum += 0.5 * glm::length(FaceNormal(m, m.subMeshes[s], i));
  }
  return sum;
}

inline std::size_t TriangleCount(const MeshData& m) {
  std::size_t n = 0;
  for (const auto& list : m.subMeshes) n += list.size() / 3;
  return n;
}

}  // namespace sculpt_test
