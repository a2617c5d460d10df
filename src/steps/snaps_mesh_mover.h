// SnapsMeshMover: keeps snap receivers and other attachments glued to the
// surface of a mesh while the mesh is deformed. Each attachment is captured
// against its nearest vertex and put back onto the deformed vertices.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"

class SnapsMeshMover {
 public:
  struct Capture {
    engine::Ref<engine::Transform> transform;
    int vertexIndex = 0;
    // The attachment's offset from that vertex in the mesh's local space.
    engine::Vector3 localOffset{0.0f};
  };

  // Active receivers under `snapReceiverRoot`, then the direct children of
  // `allRoot` (each optional). Empty (and `ok` false) without a mesh, a
  // transform or vertices.
  static std::vector<Capture> CaptureAll(const engine::GameObject* snapReceiverRoot, const engine::GameObject* allRoot,
                                         const engine::Mesh* mesh, const engine::Transform* meshTransform,
                                         bool* ok = nullptr);
  static void RestoreAll(const std::vector<Capture>& captures, const engine::Mesh* mesh,
                         const engine::Transform* meshTransform);
  static void RestoreAll(const std::vector<Capture>& captures, const std::vector<engine::Vector3>& vertices,
                         const engine::Transform* meshTransform);
  // The vertex with the smallest squared distance; the first wins ties; 0 when empty.
  static int GetClosestVertex(const engine::Vector3& worldPosition, const std::vector<engine::Vector3>& verticesWorld);
};
