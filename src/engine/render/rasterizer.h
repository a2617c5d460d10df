// Rasterizer: draws triangles into a colour and depth buffer pair. Vertices
// are transformed to clip space and clipped against the near and far planes
// (and a guard band around the viewport), then snapped to 1/256 pixel and
// filled with exact integer edge tests (top-left rule, so shared edges are
// drawn once), with perspective-correct attributes, depth test and write,
// back-face culling, alpha cut-off and blending per draw.
//
// Finish does the work on the render threads in two steps. Set-up: the
// queued triangles are cut into jobs of a fixed size in submission order;
// each job sets its triangles up into compact records (edges, depth, 1/w
// and attribute planes, only the attributes the draw's shader reads) and
// bins them into the 64 x 64 tiles they touch. Drawing: each tile is
// cleared if asked, then walks the jobs' bins in order; each triangle's row
// runs are depth tested, and the fragments that pass are gathered into
// spans and shaded by the pass's ShadeSpan. The split depends only on what
// was queued, so the output does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/math/color.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/vector.h"
#include "engine/data/shader.h"

namespace engine {

struct MeshData;

// A colour buffer and its depth buffer (one float per pixel, 0 near, 1 far),
// row 0 at the bottom.
struct RasterTarget {
  Color32* color = nullptr;
  float* depth = nullptr;
  int width = 0;
  int height = 0;
};

// Whole pixels, half-open: x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// One batch of vertices. Channels other than positions are empty or one
// entry per vertex.
struct VertexInput {
  std::span<const Vector3> positions;
  std::span<const Vector3> normals;
  std::span<const Vector4> colors;
  std::span<const Vector2> uv0;
  std::span<const Vector2> uv1;
  Matrix4x4 localToWorld{1.0f};
};

// The channels of `mesh` as one batch, placed by `localToWorld`.
VertexInput MeshVertices(const MeshData& mesh, const Matrix4x4& localToWorld);

// A shaded channel as a byte: clamped to [0, 1] (NaN reads as 0), times 255,
// rounded to nearest.
inline std::uint8_t ShadedByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (!(v < 1.0f)) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

inline Color32 ShadedColor32(const Vector4& c) {
  return Color32(ShadedByte(c.x), ShadedByte(c.y), ShadedByte(c.z), ShadedByte(c.w));
}

// A shaded colour `src` written over the pixel `dst` the way `mode` blends.
inline Color32 BlendPixel(BlendMode mode, const Vector4& src, Color32 dst) {
  if (mode == BlendMode::Opaque) return ShadedColor32(src);
  constexpr float k = 1.0f / 255.0f;
  const Vector4 d(dst.r * k, dst.g * k, dst.b * k, dst.a * k);
  Vector4 out = src;
  switch (mode) {
    case BlendMode::AlphaBlend:
      out = src * src.w + d * (1.0f - src.w);
      break;
    case BlendMode::Premultiplied:
      out = src + d * (1.0f - src.w);
      break;
    case BlendMode::Additive:
      out = src + d;
      break;
    case BlendMode::Multiply:
      out = src * d;
      break;
    case BlendMode::Opaque:
      break;
  }
  return ShadedColor32(out);
}

struct RasterStats {
  int trianglesSubmitted = 0;
  int trianglesDrawn = 0;  // after culling and clipping (a clipped triangle may count several times)
  int trianglesSkipped = 0;  // bad indices, non-finite or zero-area
};

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Starts a pass into `target` within `viewport` (clamped to the target).
  void Begin(const RasterTarget& target, const PixelRect& viewport, const Matrix4x4& viewProjection);
  // Clears the viewport first when the pass is finished.
  void ClearColor(Color32 color);
  void ClearDepth();

  // Transforms a batch of vertices; returns its id for AddTriangles.
  int AddVertices(const VertexInput& input);
  // Queues the triangles (index triples into the batch) drawn with `pass`
  // and `state`. The pass must live until Finish. Triangles that name a
  // missing vertex, have a non-finite corner or no area are skipped.
  void AddTriangles(int batch, std::span<const std::uint32_t> indices, const ShaderPass* pass,
                    const RenderState& state);
  // Clears and draws everything queued, in order.
  void Finish();

  const RasterStats& stats() const { return stats_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RasterStats stats_;
};

}  // namespace engine
