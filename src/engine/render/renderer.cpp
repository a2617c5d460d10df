/*
 * Keeps a renderer's material slots and works out whether and where it draws. A slot starts with a
 * shared material; material() and materials() go through InstanceOf, which puts a private copy in
 * the slot, so later shared reads return that copy too. Visibility compares the stamp left by
 * MarkVisible with the pipeline's current frame stamp. TransformBounds turns a local box into a
 * world box.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"

namespace engine {

// instances_ is left out, so a clone whose slot holds the source's private copy makes its own on
// first access instead of editing the source's. visibleStamp_ stays -1: the clone counts as unseen
// until marked.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      enabled_(other.enabled_),
      materials_(other.materials_),
      shadowCastingMode_(other.shadowCastingMode_),
      receiveShadows_(other.receiveShadows_),
      sortingOrder_(other.sortingOrder_),
      sortingLayerID_(other.sortingLayerID_) {}

bool Renderer::isVisible() const {
  return visibleStamp_ >= 0 && visibleStamp_ == RenderPipeline::frameStamp() && enabled_ && gameObject() &&
         gameObject()->activeInHierarchy();
}

Matrix4x4 Renderer::localToWorldMatrix() const {
  return transform() ? transform()->localToWorldMatrix() : Mat4::Identity();
}

Matrix4x4 Renderer::worldToLocalMatrix() const {
  return transform() ? transform()->worldToLocalMatrix() : Mat4::Identity();
}

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

void Renderer::set_sharedMaterial(Material* material) {
  if (materials_.empty())
    materials_.emplace_back(material);
  else
    materials_.front() = material;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const auto& m : materials_) out.push_back(m.get());
  return out;
}

void Renderer::set_sharedMaterials(const std::vector<Material*>& materials) {
  materials_.clear();
  for (Material* m : materials) materials_.emplace_back(m);
}

Material* Renderer::InstanceOf(std::size_t slot) {
  if (slot >= materials_.size()) return nullptr;
  Material* current = materials_[slot].get();
  if (!current) return nullptr;
  // A copy this renderer already made is returned as it is, so repeated calls don't pile up
  // copies.
  for (const auto& own : instances_)
    if (own.get() == current) return current;
  Material* copy = World::Get().CreateAsset<Material>(*current);
  copy->set_name(current->name() + " (Instance)");
  materials_[slot] = copy;
  // Handles to materials that no longer exist are dropped before the new one is recorded.
  std::erase_if(instances_, [](const Ref<Material>& r) { return !r; });
  instances_.emplace_back(copy);
  return copy;
}

Material* Renderer::material() { return InstanceOf(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  // Two slots that share one material end up with separate copies, and an empty slot gives a null
  // entry.
  for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceOf(i));
  return out;
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  Vector3 center = Mat4::MultiplyPoint3x4(m, local.center);
  Vector3 e = local.extents;
  Vector3 extents(0.0f);
  // Absolute matrix entries add up the reach of each local axis, so the result encloses the turned
  // box: extents (1, 1, 1) turned 45 degrees about z become about (1.41, 1.41, 1).
  for (int row = 0; row < 3; ++row)
    extents[row] = std::fabs(m[0][row]) * e.x + std::fabs(m[1][row]) * e.y + std::fabs(m[2][row]) * e.z;
  Bounds out;
  out.center = center;
  out.extents = extents;
  return out;
}

}  // namespace engine
