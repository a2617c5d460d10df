/*
 * Cuts a copy of a mesh along a world plane and shows the kept part as an object of its own.
 * SplitMesh first asks SplitMeshData for the part above the plane and builds the object only when
 * that succeeds. SplitMeshData checks its input, moves the plane into the mesh's space, has the
 * splitter divide the data and turns one half into a new mesh asset.
 */
#include "sculpt/split_mask_creator.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt/mesh_plane_splitter.h"

using engine::Vector3;

namespace {

void Fail(const std::string& what) { engine::Debug::LogError("SplitMaskCreator: " + what); }

std::string ObjectName(const engine::MeshFilter* filter) {
  return filter->gameObject() ? "'" + filter->gameObject()->name() + "'" : std::string("(no object)");
}

}  // namespace

engine::Mesh* SplitMaskCreator::SplitMeshData(const engine::MeshFilter* meshFilter, const Vector3& planeNormal,
                                              const Vector3& planePoint, bool side) {
  if (!meshFilter) {
    Fail("no mesh filter to split");
    return nullptr;
  }
  const engine::Mesh* mesh = meshFilter->sharedMesh();
  if (!mesh) {
    Fail("the mesh filter of " + ObjectName(meshFilter) + " has no mesh to split");
    return nullptr;
  }
  if (!mesh->isReadable()) {
    Fail("the mesh '" + mesh->name() + "' of " + ObjectName(meshFilter) + " is not readable; it can't be split");
    return nullptr;
  }

  // The plane in the mesh's space. The normal goes through the transpose of
  // the local-to-world matrix (the inverse transpose of world-to-local), so
  // the plane stays the same plane under a non-uniform scale; without one
  // this is the plain inverse direction transform.
  const engine::Transform* t = meshFilter->transform();
  const Vector3 localPoint = t->InverseTransformPoint(planePoint);
  // With a scale of (2, 1, 1), the world normal (1, 1, 0) becomes (2, 1, 0), because x + y = 0 in
  // the world is 2x + y = 0 in the mesh. The result need not have unit length.
  const Vector3 localNormal = glm::transpose(glm::mat3(t->localToWorldMatrix())) * planeNormal;

  MeshPlaneSplitter::Result parts;
  std::string problem;
  if (!MeshPlaneSplitter::Split(mesh->data(), localNormal, localPoint, parts, problem)) {
    Fail("can't split the mesh '" + mesh->name() + "' of " + ObjectName(meshFilter) + ": " + problem);
    return nullptr;
  }
  // Left-out triangles are reported but do not stop the split; the mesh is made from the rest.
  if (parts.badIndexTriangles > 0)
    Fail(std::to_string(parts.badIndexTriangles) + " triangles of the mesh '" + mesh->name() +
         "' name vertices it does not have; they were left out");
  if (parts.nonFiniteTriangles > 0)
    Fail(std::to_string(parts.nonFiniteTriangles) + " triangles of the mesh '" + mesh->name() +
         "' have corners that are not finite positions; they were left out");

  // A reference, so the chosen half is renamed in place and then moved into the asset; its
  // contents must not be relied on after that.
  engine::MeshData& kept = side ? parts.upper : parts.lower;
  kept.name = mesh->name() + (side ? " (upper)" : " (lower)");
  return engine::World::Get().CreateAsset<engine::Mesh>(std::move(kept));
}

engine::GameObject* SplitMaskCreator::SplitMesh(engine::MeshFilter* meshFilter, const Vector3& planeNormal,
                                                const Vector3& planePoint, engine::Material* mat) {
  engine::Mesh* mesh = SplitMeshData(meshFilter, planeNormal, planePoint, true);
  if (!mesh) return nullptr;

  // The filter is known to exist here, since SplitMeshData returns null for a missing one.
  engine::GameObject* source = meshFilter->gameObject();
  engine::Transform* from = source->transform();
  engine::GameObject* mask = source->scene() ? engine::GameObject::CreateIn(source->scene(), "SplitMask")
                                             : engine::GameObject::Create("SplitMask");
  engine::Transform* to = mask->transform();
  // The parent is set before the local values, which count relative to it. The same parent and the
  // same local position, rotation and scale make the mask lie exactly over its source.
  to->SetParent(from->parent(), false);
  mask->set_layer(source->layer());
  to->set_localPosition(from->localPosition());
  to->set_localRotation(from->localRotation());
  to->set_localScale(from->localScale());

  mask->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
  engine::MeshRenderer* renderer = mask->AddComponent<engine::MeshRenderer>();
  // At least one slot, so a mesh without sub-meshes still gets the material; with three sub-meshes
  // the list holds it three times.
  const int slots = mesh->subMeshCount() > 0 ? mesh->subMeshCount() : 1;
  renderer->set_sharedMaterials(std::vector<engine::Material*>(static_cast<std::size_t>(slots), mat));
  return mask;
}
