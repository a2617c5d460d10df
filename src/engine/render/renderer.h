// Renderer: the base of every component that draws (mesh, skinned mesh and
// sprite renderers): the enabled flag, the materials (shared, or this
// renderer's own copies made on first access), the shadow flags, the sorting
// order, the world bounds and whether some camera saw it in the last frame.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/bounds.h"
#include "engine/core/math/matrix.h"
#include "engine/data/fields.h"
#include "engine/data/material.h"
#include "engine/data/mesh_data.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
ENGINE_ENUM(ShadowCastingMode, Off, On, TwoSided, ShadowsOnly)

// What a renderer hands the pipeline for one frame: its vertex data and the
// matrix that takes it to world space.
struct RenderGeometry {
  const MeshData* mesh = nullptr;
  Matrix4x4 localToWorld{1.0f};
  Bounds worldBounds;
  // Drawn in place of the materials' "_MainTex" (a sprite's texture).
  Texture* mainTexture = nullptr;
};

class Renderer : public Component {
  ENGINE_FIELDS(Renderer, FIELD_AS("enabled", enabled_), FIELD_AS("materials", materials_),
                FIELD_AS("shadowCastingMode", shadowCastingMode_), FIELD_AS("receiveShadows", receiveShadows_),
                FIELD_AS("sortingOrder", sortingOrder_))

 public:
  const char* TypeName() const override { return "Renderer"; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  // Drawn by some camera in the last frame that rendered (or by a Render
  // call since).
  bool isVisible() const;

  // The world-space box around what it draws.
  virtual Bounds bounds() const = 0;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  // --- materials ---
  // The first shared material (null when there is none).
  Material* sharedMaterial() const;
  void set_sharedMaterial(Material* material);
  std::vector<Material*> sharedMaterials() const;
  void set_sharedMaterials(const std::vector<Material*>& materials);
  // This renderer's own copy of the first material, made on first access
  // (named "<name> (Instance)") and put in its slot.
  Material* material();
  void set_material(Material* material) { set_sharedMaterial(material); }
  // Own copies of every material.
  std::vector<Material*> materials();
  void set_materials(const std::vector<Material*>& materials) { set_sharedMaterials(materials); }

  ShadowCastingMode shadowCastingMode() const { return shadowCastingMode_; }
  void set_shadowCastingMode(ShadowCastingMode mode) { shadowCastingMode_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void set_receiveShadows(bool receive) { receiveShadows_ = receive; }
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int order) { sortingOrder_ = order; }
  int sortingLayerID() const { return sortingLayerID_; }
  void set_sortingLayerID(int id) { sortingLayerID_ = id; }

  // --- used by the pipeline ---
  // The geometry to draw this frame; false when there is nothing (no mesh,
  // a destroyed mesh, an empty one).
  virtual bool GetRenderGeometry(RenderGeometry& out) = 0;
  void MarkVisible(int stamp) { visibleStamp_ = stamp; }
  // The material slots as handles (destroyed materials read as missing).
  const std::vector<Ref<Material>>& materialSlots() const { return materials_; }

 protected:
  Renderer() = default;
  Renderer(const Renderer& other);
  Material* InstanceOf(std::size_t slot);

 private:
  bool enabled_ = true;
  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> instances_;  // copies this renderer made
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  int sortingOrder_ = 0;
  int sortingLayerID_ = 0;
  int visibleStamp_ = -1;
};

// The world box around a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

}  // namespace engine
