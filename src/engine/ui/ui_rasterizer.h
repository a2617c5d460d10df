// UIRasterizer: fills UI triangles into an RGBA8 surface (row 0 at the
// bottom): texture times vertex colour, alpha blended in bytes, clipped to a
// pixel rectangle, with an 8-bit stencil for masks. Positions are screen
// pixels with a w for perspective-correct texture coordinates (1 in screen
// space, where weights are interpolated without a divide). Draws are queued
// and drawn by Flush, in order, on the render threads in bands of rows; rows
// of one colour without texture or stencil are plain fills.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/texture.h"

namespace engine {

struct UIScreenVertex {
  float x = 0.0f, y = 0.0f;  // pixels
  float w = 1.0f;            // clip w (perspective)
  Vector4 color{1.0f};
  Vector2 uv{0.0f};
};

// Whole pixels, half-open.
struct UIClipRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  UIClipRect Intersect(const UIClipRect& o) const;
};

enum class UIStencilOp {
  None,       // no stencil test
  Test,       // draw where the stencil equals ref
  WriteMask,  // where the stencil equals ref - 1 and the fragment shows: set ref (colour only if drawColor)
  EraseMask,  // where the stencil equals ref: set ref - 1 (no colour)
};

struct UIDrawParams {
  UIClipRect clip;
  const Texture* texture = nullptr;  // null: white
  UIStencilOp stencil = UIStencilOp::None;
  std::uint8_t ref = 0;
  bool drawColor = true;
  bool perspective = false;
};

class UIRasterizer {
 public:
  // Targets `pixels` (width * height); the stencil is kept here, cleared by Begin.
  void Begin(Color32* pixels, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  UIClipRect full() const { return UIClipRect{0, 0, width_, height_}; }

  // Queues triangles (index triples into `vertices`, which are copied).
  void DrawTriangles(std::span<const UIScreenVertex> vertices, std::span<const std::uint32_t> indices,
                     const UIDrawParams& params);
  // Draws what was queued since Begin or the last Flush.
  void Flush();
  // Pixels written since Begin, as of the last Flush (for statistics).
  long long pixelsTouched() const { return pixelsTouched_; }

 private:
  static constexpr int kBandRows = 32;
  static constexpr std::uint32_t kRectFlag = 0x80000000u;  // an index triple that names a rectangle
  // An upright rectangle of one colour, its texture coordinates straight
  // along it: u0 at x0, u1 at x1, v0 at y0, v1 at y1.
  struct UIRect {
    float x0, y0, x1, y1;
    float u0, u1, v0, v1;
    Vector4 color;
  };
  struct Command {
    UIDrawParams params;
    TextureSampler sampler;
    bool sampled = false;
    std::size_t firstIndex = 0, indexCount = 0;
  };
  void Triangle(const UIScreenVertex& a, const UIScreenVertex& b, const UIScreenVertex& c, const Command& command,
                int bandY0, int bandY1, long long& touched);
  void Rectangle(const UIRect& rect, const Command& command, int bandY0, int bandY1, long long& touched);
  // Whether the two triangles (six indices into v) make one UIRect.
  static bool AsRect(std::span<const UIScreenVertex> v, std::array<std::uint32_t, 6> triangles, UIRect& out);

  Color32* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> stencil_;
  bool stencilUsed_ = false;
  long long pixelsTouched_ = 0;
  std::vector<Command> commands_;
  std::vector<UIScreenVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<UIRect> rects_;
};

}  // namespace engine
