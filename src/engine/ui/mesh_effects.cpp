/*
 * Rewrites a graphic's finished mesh so that tinted, shifted copies lie beneath the original.
 * Changing an effect's setting marks the graphic's vertices dirty, and the effects then work on
 * the mesh they are handed.
 */
#include "engine/ui/mesh_effects.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

void BaseMeshEffect::Refresh() {
  if (!gameObject()) return;
  if (Graphic* g = gameObject()->GetComponent<Graphic>()) g->SetVerticesDirty();
}

void Shadow::set_effectColor(const Color& c) {
  effectColor_ = c;
  Refresh();
}

void Shadow::set_effectDistance(const Vector2& d) {
  // A distance that is not a number would throw the copy off the screen.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  effectDistance_ = Vector2(finite(d.x), finite(d.y));
  Refresh();
}

void Shadow::set_useGraphicAlpha(bool v) {
  useGraphicAlpha_ = v;
  Refresh();
}

void Shadow::AddCopies(VertexHelper& vh, const Vector2* offsets, int count) const {
  // Copied by value, because Clear empties the helper before the old mesh is added again.
  const std::vector<UIVertex> verts = vh.vertices();
  const std::vector<std::uint32_t> tris = vh.indices();
  if (verts.empty()) return;
  vh.Clear();
  const int n = static_cast<int>(verts.size());
  for (int k = 0; k < count; ++k) {
    for (const UIVertex& v : verts) {
      UIVertex c = v;
      c.position += Vector3(offsets[k], 0.0f);
      c.color = effectColor_;
      // The alphas multiply, so the copy fades with the graphic: 0.5 times 0.5 gives 0.25.
      if (useGraphicAlpha_) c.color.a = effectColor_.a * v.color.a;
      vh.AddVert(c);
    }
    // Each copy's indices move past the vertices before it: with 4 vertices, triangle 0, 1, 2
    // becomes 4, 5, 6 in the second copy.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      vh.AddTriangle(static_cast<int>(tris[i]) + k * n, static_cast<int>(tris[i + 1]) + k * n,
                     static_cast<int>(tris[i + 2]) + k * n);
  }
  // The original goes in last, so its triangles are drawn over the copies.
  for (const UIVertex& v : verts) vh.AddVert(v);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
    vh.AddTriangle(static_cast<int>(tris[i]) + count * n, static_cast<int>(tris[i + 1]) + count * n,
                   static_cast<int>(tris[i + 2]) + count * n);
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  const Vector2 offsets[1] = {effectDistance()};
  AddCopies(vh, offsets, 1);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  const Vector2 d = effectDistance();
  const Vector2 offsets[4] = {Vector2(d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, d.y), Vector2(-d.x, -d.y)};
  AddCopies(vh, offsets, 4);
}

// Each effect works on the result of the one before. A Shadow followed by an Outline turns 4
// vertices into 8 and then 40, as the shadow is outlined too.
void ApplyMeshEffects(const Graphic& graphic, VertexHelper& vh) {
  GameObject* go = graphic.gameObject();
  if (!go) return;
  for (const auto& c : go->components()) {
    auto* effect = dynamic_cast<BaseMeshEffect*>(c.get());
    if (effect && effect->enabled() && !effect->beingDestroyed()) effect->ModifyMesh(vh);
  }
}

}  // namespace engine
