/*
 * Rejects mesh data a collider could not build on, testing the list sizes first and then walking
 * indices and positions, and stops at the first fault with its description in `problem`.
 */
#include "engine/physics/collision_mesh.h"

#include <cmath>

namespace engine {

bool ValidateCollisionMesh(const CollisionMesh& mesh, std::string& problem) {
  // Bullet's compressed trees number triangles with 21 bits.
  constexpr std::size_t kMaxTriangles = (std::size_t{1} << 21) - 1;
  if (mesh.triangles.size() < 3 || mesh.vertices.empty()) {
    problem = "the mesh has no triangles";
    return false;
  }
  if (mesh.triangles.size() % 3 != 0) {
    problem = "the triangle list has " + std::to_string(mesh.triangles.size()) + " indices, not a multiple of 3";
    return false;
  }
  if (mesh.triangles.size() / 3 > kMaxTriangles) {
    problem = "the mesh has " + std::to_string(mesh.triangles.size() / 3) + " triangles; at most " +
              std::to_string(kMaxTriangles) + " are supported";
    return false;
  }
  // Dividing the index position by 3 gives the triangle number: a bad entry at i = 7 is reported
  // as triangle 2.
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i)
    if (mesh.triangles[i] >= mesh.vertices.size()) {
      problem = "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(mesh.triangles[i]) +
                " but the mesh has " + std::to_string(mesh.vertices.size()) + " vertices";
      return false;
    }
  // Vertices that no triangle uses are checked too, because the collider's bounds are taken over
  // the whole list.
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3& v = mesh.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      problem = "vertex " + std::to_string(i) + " is not a finite position";
      return false;
    }
  }
  return true;
}

}  // namespace engine
