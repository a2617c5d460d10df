/*
 * Samples textures at each mesh vertex's UV and counts, so the result is a share of vertices, not
 * of surface area. ComputeProgressSUPERMEGASLOW fetches the renderer's shared material, which
 * Initialize needs for marking the paintable vertices. Later calls reuse those marks but sample
 * the paint texture again.
 */
#include "sculpt/paint_progression.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_texture.h"

using engine::Color32;

void PaintProgression::Awake() { rend = GetComponent<engine::Renderer>(); }

std::span<const Color32> PaintProgression::GetPixels32FromTexture(const engine::Texture* texture) {
  if (!texture || texture->destroyed()) return {};
  return texture->texels();
}

Color32 PaintProgression::GetTexturePixel(std::span<const Color32> pixels, int width, int height, float u, float v) {
  if (width <= 0 || height <= 0) return Color32(0, 0, 0, 0);
  // At width 4, u = 0.5 gives column 2, while u = 1 gives 4, one past the end, and is clamped to
  // 3.
  const int x = std::clamp(engine::Mathf::RoundToInt(width * u), 0, width - 1);
  const int y = std::clamp(engine::Mathf::RoundToInt(height * v), 0, height - 1);
  // Rows follow one another: x = 1, y = 2 at width 4 is index 9.
  const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(width) * static_cast<std::size_t>(y);
  if (index >= pixels.size()) return Color32(0, 0, 0, 0);
  return pixels[index];
}

const std::vector<engine::Vector2>* PaintProgression::MeshUVs() const {
  auto* filter = GetComponent<engine::MeshFilter>();
  engine::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return nullptr;
  return &mesh->data().uv0;
}

void PaintProgression::ReportDesign(const std::string& problem) {
  // One flag covers every message, so only the first problem on this component is logged.
  if (designLogged_) return;
  designLogged_ = true;
  engine::Debug::LogError("DESIGN> PaintProgression on '" + gameObject()->name() + "': " + problem);
}

void PaintProgression::Initialize() {
  // Set before the checks, so the progress call does not retry a failed attempt; a direct call
  // starts over with cleared marks.
  initialized = true;
  paintableVertex.clear();
  numPaintableVertices = 0;
  engine::Texture* mask = nullptr;
  if (!mat || !mat->TryGetTexture(maskTextureName, mask) || !mask) {
    ReportDesign("the material has no mask texture '" + maskTextureName + "'");
    return;
  }
  const std::span<const Color32> pixels = GetPixels32FromTexture(mask);
  const std::vector<engine::Vector2>* uv = MeshUVs();
  if (!uv) return;
  paintableVertex.resize(uv->size());
  for (std::size_t i = 0; i < uv->size(); ++i) {
    const Color32 c = GetTexturePixel(pixels, mask->width(), mask->height(), (*uv)[i].x, (*uv)[i].y);
    paintableVertex[i] = c.a >= 16;
    numPaintableVertices += paintableVertex[i];
  }
}

float PaintProgression::ComputeProgressSUPERMEGASLOW() {
  if (!rend) rend = GetComponent<engine::Renderer>();
  mat = rend ? rend->sharedMaterial() : nullptr;
  engine::Texture* paint = nullptr;
  int count = 0;
  if (mat && mat->TryGetTexture(paintTextureName, paint) && paint) {
    if (!initialized) Initialize();
    const std::span<const Color32> pixels = GetPixels32FromTexture(paint);
    const std::vector<engine::Vector2>* uv = MeshUVs();
    if (uv) {
      // The UV count may differ from the one the marks were built for, so the shorter list limits
      // the loop.
      const std::size_t n = std::min(uv->size(), paintableVertex.size());
      for (std::size_t i = 0; i < n; ++i)
        if (paintableVertex[i] && GetTexturePixel(pixels, paint->width(), paint->height(), (*uv)[i].x, (*uv)[i].y).a > 3)
          ++count;
    }
  }
  if (numPaintableVertices <= 0) {
    // Nothing is meant to be painted: no share can be measured.
    if (initialized) ReportDesign("the mask '" + maskTextureName + "' marks no vertex as paintable");
    return 0.0f;
  }
  // The casts avoid integer division: 30 of 120 gives 0.25, not 0.
  return std::clamp(static_cast<float>(count) / static_cast<float>(numPaintableVertices), 0.0f, 1.0f);
}
