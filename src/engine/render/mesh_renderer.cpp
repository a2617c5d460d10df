/*
 * Hands out the mesh of the MeshFilter on the same object, looked up on every call so that a
 * swapped mesh shows at once. The mesh data is passed by pointer, not copied, while the bounds are
 * recomputed from the current transform.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_filter.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  MeshFilter* filter = GetComponent<MeshFilter>();
  Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) {
    Bounds b;
    b.center = transform() ? transform()->position() : Vector3(0.0f);
    return b;
  }
  return TransformBounds(mesh->bounds(), localToWorldMatrix());
}

bool MeshRenderer::GetRenderGeometry(RenderGeometry& out) {
  MeshFilter* filter = GetComponent<MeshFilter>();
  Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0) return false;
  out.mesh = &mesh->data();
  out.localToWorld = localToWorldMatrix();
  out.worldBounds = TransformBounds(mesh->bounds(), out.localToWorld);
  return true;
}

}  // namespace engine
