// Mesh effects of UI graphics: components on a graphic's object that change
// the mesh it builds. Shadow draws a copy of the mesh under it, moved by
// effectDistance, in effectColor; Outline draws four such copies around it
// (the text outline of the screens).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {

class Graphic;
class VertexHelper;

class BaseMeshEffect : public Behaviour {
 public:
  const char* TypeName() const override { return "BaseMeshEffect"; }
  // Changes the mesh of the graphic on the same object.
  virtual void ModifyMesh(VertexHelper& vh) = 0;

  void OnEnable() override { Refresh(); }
  void OnDisable() override { Refresh(); }

 protected:
  BaseMeshEffect() = default;
  BaseMeshEffect(const BaseMeshEffect& other) = default;
  // Makes the graphic build its mesh again.
  void Refresh();
};

class Shadow : public BaseMeshEffect {
  ENGINE_COMPONENT(Shadow)
  ENGINE_FIELDS(Shadow, FIELD_AS("effectColor", effectColor_),
                FIELD_AS("effectDistance", effectDistance_), FIELD_AS("useGraphicAlpha", useGraphicAlpha_))

 public:
  Shadow() = default;
  Shadow(const Shadow& other) = default;

  Color effectColor() const { return effectColor_; }
  void set_effectColor(const Color& c);
  Vector2 effectDistance() const { return effectDistance_; }
  void set_effectDistance(const Vector2& d);
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void set_useGraphicAlpha(bool v);

  void ModifyMesh(VertexHelper& vh) override;

 protected:
  // Adds copies of the mesh, one per offset, under the original.
  void AddCopies(VertexHelper& vh, const Vector2* offsets, int count) const;

 private:
  Color effectColor_ = Color(0.0f, 0.0f, 0.0f, 0.5f);
  Vector2 effectDistance_{1.0f, -1.0f};
  bool useGraphicAlpha_ = true;
};

class Outline : public Shadow {
  ENGINE_COMPONENT(Outline)
  ENGINE_FIELDS(Outline, FIELD_BASE(Shadow))

 public:
  Outline() = default;
  Outline(const Outline& other) = default;
  void ModifyMesh(VertexHelper& vh) override;
};

// Runs the enabled mesh effects of `graphic`'s object over its mesh, in
// component order (the graphic calls it after building the mesh).
void ApplyMeshEffects(const Graphic& graphic, VertexHelper& vh);

}  // namespace engine
