// MeshFilter: holds the mesh that the MeshRenderer on the same object draws
// (and that colliders and painting read).
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/data/mesh.h"

namespace engine {

class MeshFilter : public Component {
  ENGINE_COMPONENT(MeshFilter)
  ENGINE_FIELDS(MeshFilter, FIELD_AS("sharedMesh", sharedMesh_))

 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other) : Component(other), sharedMesh_(other.sharedMesh_) {}

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void set_sharedMesh(Mesh* mesh) { sharedMesh_ = mesh; }
  // This filter's own copy of the shared mesh, made on first access (named
  // "<name> Instance") and put in its place.
  Mesh* mesh();
  void set_mesh(Mesh* mesh) { sharedMesh_ = mesh; }

 private:
  Ref<Mesh> sharedMesh_;
  Ref<Mesh> instance_;
};

}  // namespace engine
