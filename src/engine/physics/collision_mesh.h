// CollisionMesh: the plain triangle data a mesh collider collides with:
// positions, triangles as vertex index triples, and optional texture
// coordinates (one per vertex) that raycast hits report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/vector.h"

namespace engine {

struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> triangles;
  std::vector<Vector2> uv;

  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// Checks a mesh before a collider builds on it: at least one triangle, a
// whole number of index triples, indices in range and finite positions. On a
// fault it fills `problem` and returns false.
bool ValidateCollisionMesh(const CollisionMesh& mesh, std::string& problem);

}  // namespace engine
