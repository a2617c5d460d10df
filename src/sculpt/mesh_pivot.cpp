/*
 * Rewrites a mesh's positions, normals and tangents in place, so everything that uses this mesh
 * sees the change.
 */
#include "sculpt/mesh_pivot.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"

using engine::Vector3;
using engine::Vector4;

void MeshPivot::MovePivot(engine::Mesh* mesh, const engine::Transform* currentPivot,
                          const engine::Transform* newPivot) {
  if (!mesh || !currentPivot || !newPivot) return;
  if (!mesh->isReadable()) {
    engine::Debug::LogError("MeshPivot.MovePivot: the mesh '" + mesh->name() + "' is not readable; left as it is");
    return;
  }
  // Read right to left: old local space to world, then world to new local space. With unrotated,
  // unscaled pivots at x = 5 (old) and x = 3 (new), local x = 1 lies at world 6 and becomes 3.
  const engine::Matrix4x4 points = newPivot->worldToLocalMatrix() * currentPivot->localToWorldMatrix();
  const engine::Quaternion directions = engine::Quat::Inverse(newPivot->rotation()) * currentPivot->rotation();

  std::vector<Vector3> positions = mesh->vertices();
  for (Vector3& p : positions) p = engine::Mat4::MultiplyPoint3x4(points, p);
  std::vector<Vector3> normals = mesh->normals();
  for (Vector3& n : normals) n = directions * n;
  std::vector<Vector4> tangents = mesh->tangents();
  for (Vector4& t : tangents) t = Vector4(directions * Vector3(t), t.w);

  mesh->set_vertices(std::move(positions));
  mesh->set_normals(std::move(normals));
  mesh->set_tangents(std::move(tangents));
  mesh->RecalculateBounds();
}
