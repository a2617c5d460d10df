/*
 * Ties transforms to the nearest vertices of a mesh so that they follow its deformation.
 * CaptureAll stores a vertex index and a local offset for each attachment; RestoreAll adds that
 * offset to the vertex's new place and converts the sum to world space. The vertex order must stay
 * the same between the two, because the index is the only link.
 */
#include "steps/snaps_mesh_mover.h"

#include "steps/snap_receiver.h"

using engine::Vector3;

int SnapsMeshMover::GetClosestVertex(const Vector3& worldPosition, const std::vector<Vector3>& verticesWorld) {
  int best = 0;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < verticesWorld.size(); ++i) {
    const float d = engine::Vec3::SqrMagnitude(verticesWorld[i] - worldPosition);
    if (i == 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

std::vector<SnapsMeshMover::Capture> SnapsMeshMover::CaptureAll(const engine::GameObject* snapReceiverRoot,
                                                                const engine::GameObject* allRoot,
                                                                const engine::Mesh* mesh,
                                                                const engine::Transform* meshTransform, bool* ok) {
  if (ok) *ok = false;
  std::vector<Capture> captures;
  if (!mesh || !meshTransform || mesh->vertexCount() == 0) return captures;
  if (ok) *ok = true;
  std::vector<Vector3> world = mesh->vertices();
  // The copy is converted once, so each search compares world positions with world positions and
  // the mesh itself is unchanged.
  for (Vector3& v : world) v = meshTransform->TransformPoint(v);
  captures.reserve(512);
  auto add = [&](engine::Transform* t) {
    Capture c;
    c.transform = t;
    c.vertexIndex = GetClosestVertex(t->position(), world);
    // Kept in mesh space so that the offset turns and scales with the mesh. Under an identity
    // transform, a vertex at (1, 0, 0) and an attachment at (1, 0.2, 0) give (0, 0.2, 0); if the
    // vertex moves to (2, 0, 0), the attachment returns at (2, 0.2, 0).
    c.localOffset = meshTransform->InverseTransformVector(t->position() - world[static_cast<std::size_t>(c.vertexIndex)]);
    captures.push_back(c);
  };
  if (snapReceiverRoot)
    for (SnapReceiver* r : snapReceiverRoot->GetComponentsInChildren<SnapReceiver>(false)) add(r->transform());
  if (allRoot)
    for (engine::Transform* child : allRoot->transform()->children()) add(child);
  return captures;
}

void SnapsMeshMover::RestoreAll(const std::vector<Capture>& captures, const engine::Mesh* mesh,
                                const engine::Transform* meshTransform) {
  if (!mesh || !meshTransform) return;
  RestoreAll(captures, mesh->vertices(), meshTransform);
}

void SnapsMeshMover::RestoreAll(const std::vector<Capture>& captures, const std::vector<Vector3>& vertices,
                                const engine::Transform* meshTransform) {
  if (!meshTransform) return;
  for (const Capture& c : captures) {
    // A transform that is gone, or an index outside the given vertices, skips that capture only.
    // The others are still placed, by position alone; rotation is not touched.
    if (!c.transform || c.vertexIndex < 0 || static_cast<std::size_t>(c.vertexIndex) >= vertices.size()) continue;
    c.transform->set_position(
        meshTransform->TransformPoint(vertices[static_cast<std::size_t>(c.vertexIndex)] + c.localOffset));
  }
}
