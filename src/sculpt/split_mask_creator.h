// SplitMaskCreator: makes the painting step's visual mask, a copy of a model
// cut by a plane that keeps the part above it, shown with one material.
#pragma once

#include "engine/core/math/vector.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
}  // namespace engine

class SplitMaskCreator {
 public:
  // Creates the object "SplitMask" under the parent of `meshFilter`'s object,
  // with that object's layer and local position, rotation and scale, a mesh
  // filter holding the part of the mesh above the world plane, and a mesh
  // renderer with `mat` in every slot (one slot per sub-mesh). Null, with an
  // error and nothing created, when the mesh can't be split.
  static engine::GameObject* SplitMesh(engine::MeshFilter* meshFilter, const engine::Vector3& planeNormal,
                                       const engine::Vector3& planePoint, engine::Material* mat);

  // The part of the filter's shared mesh on one side of the world plane: the
  // side the normal points to when `side` is true, else the other. A new
  // mesh in the runtime pool (empty when nothing lies on that side). Null,
  // with an error, for a missing filter or mesh, an unreadable mesh or an
  // unusable plane.
  static engine::Mesh* SplitMeshData(const engine::MeshFilter* meshFilter, const engine::Vector3& planeNormal,
                                     const engine::Vector3& planePoint, bool side);
};
