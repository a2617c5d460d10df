/*
 * Gives the filter a private mesh on demand: once instance_ matches sharedMesh_, later calls
 * return it without copying again.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/world.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  Mesh* current = sharedMesh_.get();
  if (!current) return nullptr;
  if (instance_.get() == current) return current;
  Mesh* copy = World::Get().CreateAsset<Mesh>(*current);
  copy->set_name(current->name() + " Instance");
  sharedMesh_ = copy;
  instance_ = copy;
  return copy;
}

}  // namespace engine
