/*
 * Draws a sprite as one tinted quad. GetRenderGeometry rebuilds quad_ from the sprite's bounds,
 * texture range, flips and colour on each call, and hands out a pointer to it with the sprite's
 * texture. Newly constructed renderers start on one shared default material.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

SpriteRenderer::SpriteRenderer() { set_sharedMaterial(DefaultMaterial()); }

SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Renderer(other), sprite_(other.sprite_), color_(other.color_), flipX_(other.flipX_), flipY_(other.flipY_) {}

Material* SpriteRenderer::DefaultMaterial() {
  static Ref<Material> shared;
  // The material is made on first use, and made again if the handle no longer holds one. A missing
  // shader gives null and is looked up again on the next call.
  if (!shared) {
    Shader* shader = Shader::Find("Sprites/Default");
    if (!shader) return nullptr;
    Material* m = World::Get().CreateAsset<Material>(shader);
    m->set_name("Sprites-Default");
    shared = m;
  }
  return shared.get();
}

Bounds SpriteRenderer::bounds() const {
  Sprite* s = sprite_.get();
  if (!s) {
    Bounds b;
    b.center = transform() ? transform()->position() : Vector3(0.0f);
    return b;
  }
  return TransformBounds(s->bounds(), localToWorldMatrix());
}

bool SpriteRenderer::GetRenderGeometry(RenderGeometry& out) {
  Sprite* s = sprite_.get();
  if (!s || !s->texture()) return false;
  Bounds local = s->bounds();
  Vector3 lo = local.min(), hi = local.max();
  Vector2 uvLo = s->uvMin(), uvHi = s->uvMax();
  // Flipping swaps texture coordinates rather than corners, so winding and bounds stay the same: u
  // from 0.25 to 0.5 then runs from 0.5 to 0.25.
  if (flipX_) std::swap(uvLo.x, uvHi.x);
  if (flipY_) std::swap(uvLo.y, uvHi.y);
  quad_.positions = {Vector3(lo.x, lo.y, 0.0f), Vector3(lo.x, hi.y, 0.0f), Vector3(hi.x, hi.y, 0.0f),
                     Vector3(hi.x, lo.y, 0.0f)};
  quad_.normals.assign(4, Vector3(0.0f, 0.0f, -1.0f));
  quad_.uv0 = {Vector2(uvLo.x, uvLo.y), Vector2(uvLo.x, uvHi.y), Vector2(uvHi.x, uvHi.y), Vector2(uvHi.x, uvLo.y)};
  quad_.colors.assign(4, color_.ToVector4());
  // Both triangles share the diagonal from lower left (0) to upper right (2).
  quad_.subMeshes = {{0, 1, 2, 0, 2, 3}};
  out.mesh = &quad_;
  out.localToWorld = localToWorldMatrix();
  out.worldBounds = TransformBounds(local, out.localToWorld);
  out.mainTexture = s->texture();
  return true;
}

}  // namespace engine
