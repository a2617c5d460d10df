// ParticleSystemRenderer: draws the live particles of the ParticleSystem on
// its object as camera-facing quads (or stretched along their velocity, or
// as copies of a mesh) with the particle material in slot 0, sorted back to
// front, and the particles' trails with the trail material in slot 1.
#pragma once

#include "engine/data/fields.h"
#include "engine/data/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class ParticleSystem;

enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 };
ENGINE_ENUM(ParticleSystemRenderMode, Billboard, Stretch, HorizontalBillboard, VerticalBillboard, Mesh)
enum class ParticleSystemSortMode { None = 0, Distance = 1, OldestInFront = 2, YoungestInFront = 3 };
ENGINE_ENUM(ParticleSystemSortMode, None, Distance, OldestInFront, YoungestInFront)

class ParticleSystemRenderer : public Renderer {
  ENGINE_COMPONENT(ParticleSystemRenderer)
  ENGINE_FIELDS(ParticleSystemRenderer, FIELD_BASE(Renderer), FIELD(renderMode), FIELD(sortMode), FIELD(mesh),
                FIELD(lengthScale), FIELD(velocityScale))

 public:
  ParticleSystemRenderer();
  ParticleSystemRenderer(const ParticleSystemRenderer& other);

  ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
  ParticleSystemSortMode sortMode = ParticleSystemSortMode::Distance;
  Ref<Mesh> mesh;             // Mesh mode
  float lengthScale = 2.0f;   // Stretch mode: length in sizes
  float velocityScale = 0.0f; // Stretch mode: added length per unit of speed

  // The material of the trails (slot 1).
  Material* trailMaterial() const;
  void set_trailMaterial(Material* material);

  Bounds bounds() const override;
  bool GetRenderGeometry(RenderGeometry& out) override;

  // The shared "Particles/Standard Unlit" material particles use by default.
  static Material* DefaultMaterial();

 private:
  void Build(ParticleSystem& ps);
  void ReportOnce(unsigned kind, const std::string& problem);

  MeshData data_;
  Bounds bounds_;
  unsigned reported_ = 0;
};

}  // namespace engine
