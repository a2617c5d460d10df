// MeshPivot: re-expresses a mesh relative to another transform, so that drawn
// under the new pivot it sits where it sat under the old one.
#pragma once

namespace engine {
class Mesh;
class Transform;
}  // namespace engine

class MeshPivot {
 public:
  // Positions go through currentPivot's point transform and newPivot's
  // inverse one; normals and the direction of the tangents through the
  // direction transforms (rotation only; the tangent's sign is kept). The
  // bounds are recalculated. Nothing happens when an argument is missing; an
  // unreadable mesh is left as it is, with an error.
  static void MovePivot(engine::Mesh* mesh, const engine::Transform* currentPivot, const engine::Transform* newPivot);
};
