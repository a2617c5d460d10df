// Graphics: drawing outside the cameras: copying one texture into another
// (optionally through a material, as a full-target quad) and drawing a mesh
// at once into a target with a given view-projection (for overlays).
#pragma once

#include "engine/core/math/matrix.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"

namespace engine {

class Graphics {
 public:
  // Copies `source` into `dest` (null: the screen), scaling bilinearly when
  // the sizes differ, and leaves `dest` active. A missing source logs an error.
  static bool Blit(Texture* source, RenderTexture* dest);
  // Every pixel of `dest` shaded by the material with "_MainTex" set to
  // `source` (which may be null) at the pixel's texture coordinates, blended
  // by the material's render state. `pass` is accepted for compatibility.
  static bool Blit(Texture* source, RenderTexture* dest, Material* material, int pass = -1);
  // The same into a readable Texture2D (applied afterwards).
  static bool Blit(Texture* source, Texture2D* dest, Material* material);

  // Draws a sub-mesh now into `target` (null: the screen) with the material,
  // no sorting and no lights (ambient only). `viewport` null is the whole target.
  static bool DrawMeshNow(const Mesh* mesh, const Matrix4x4& localToWorld, const Matrix4x4& viewProjection,
                          Material* material, int subMesh = 0, RenderTexture* target = nullptr,
                          const PixelRect* viewport = nullptr);
  static bool DrawGeometryNow(const MeshData& mesh, const Matrix4x4& localToWorld, const Matrix4x4& viewProjection,
                              Material* material, int subMesh = 0, RenderTexture* target = nullptr,
                              const PixelRect* viewport = nullptr);
};

}  // namespace engine
