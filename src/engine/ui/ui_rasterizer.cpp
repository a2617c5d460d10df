#include "engine/ui/ui_rasterizer.h"

#include <algorithm>
#include <cmath>

namespace engine {

UIClipRect UIClipRect::Intersect(const UIClipRect& o) const {
  return UIClipRect{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void UIRasterizer::Begin(Color32* pixels, int width, int height) {
  pixels_ = pixels;
  width_ = pixels ? std::max(0, width) : 0;
  height_ = pixels ? std::max(0, height) : 0;
  std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (stencil_.size() != n) {
    stencil_.assign(n, 0);
  } else if (stencilUsed_) {
    std::fill(stencil_.begin(), stencil_.end(), 0);
  }
  stencilUsed_ = false;
  pixelsTouched_ = 0;
}

void UIRasterizer::DrawTriangles(std::span<const UIScreenVertex> vertices, std::span<const std::uint32_t> indices,
                                 const UIDrawParams& params) {
  if (!pixels_ || width_ == 0 || height_ == 0) return;
  if (params.stencil == UIStencilOp::WriteMask || params.stencil == UIStencilOp::EraseMask) stencilUsed_ = true;
  TextureSampler sampler;
  const TextureSampler* s = nullptr;
  if (params.texture) {
    sampler = params.texture->sampler();
    if (sampler.valid()) s = &sampler;
  }
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Triangle(vertices[a], vertices[b], vertices[c], params, s);
  }
}

namespace {

inline float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

inline std::uint8_t ToByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

void UIRasterizer::Triangle(const UIScreenVertex& v0, const UIScreenVertex& v1, const UIScreenVertex& v2,
                            const UIDrawParams& p, const TextureSampler* sampler) {
  float area = Edge(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
  if (!(std::fabs(area) > 1e-12f) || !std::isfinite(area)) return;
  UIClipRect clip = p.clip.Intersect(full());
  if (clip.empty()) return;
  float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
  float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
  int x0 = std::max(clip.x0, static_cast<int>(std::floor(minX)));
  int x1 = std::min(clip.x1, static_cast<int>(std::ceil(maxX)) + 1);
  int y0 = std::max(clip.y0, static_cast<int>(std::floor(minY)));
  int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY)) + 1);
  if (x0 >= x1 || y0 >= y1) return;

  const float inv = 1.0f / area;
  // Perspective: interpolate attribute / w and 1 / w.
  const float q0 = p.perspective ? 1.0f / v0.w : 1.0f;
  const float q1 = p.perspective ? 1.0f / v1.w : 1.0f;
  const float q2 = p.perspective ? 1.0f / v2.w : 1.0f;
  const bool stencilTest = p.stencil != UIStencilOp::None;
  const bool writesColor = p.drawColor && p.stencil != UIStencilOp::EraseMask;
  const bool uniformColor = v0.color == v1.color && v1.color == v2.color;

  // Edge functions step linearly: evaluate at the first pixel centre and add.
  const float e0dx = -(v2.y - v1.y), e0dy = (v2.x - v1.x);
  const float e1dx = -(v0.y - v2.y), e1dy = (v0.x - v2.x);
  const float e2dx = -(v1.y - v0.y), e2dy = (v1.x - v0.x);
  // Top-left style tie break: a pixel centre exactly on an edge belongs to
  // one triangle of a shared edge only.
  // The inward normal of a shared edge points opposite ways in its two
  // triangles, so exactly one of them owns the centres on it.
  auto owns = [](float nx, float ny) { return ny > 0.0f || (ny == 0.0f && nx > 0.0f); };
  const float sgn = area > 0.0f ? 1.0f : -1.0f;
  const bool o0 = owns(e0dx * sgn, e0dy * sgn), o1 = owns(e1dx * sgn, e1dy * sgn), o2 = owns(e2dx * sgn, e2dy * sgn);

  for (int y = y0; y < y1; ++y) {
    float py = static_cast<float>(y) + 0.5f;
    float px = static_cast<float>(x0) + 0.5f;
    float w0 = Edge(v1.x, v1.y, v2.x, v2.y, px, py);
    float w1 = Edge(v2.x, v2.y, v0.x, v0.y, px, py);
    float w2 = Edge(v0.x, v0.y, v1.x, v1.y, px, py);
    Color32* row = pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::uint8_t* srow = stencil_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = x0; x < x1; ++x, w0 += e0dx, w1 += e1dx, w2 += e2dx) {
      float l0 = w0 * inv, l1 = w1 * inv, l2 = w2 * inv;
      if (l0 < 0.0f || l1 < 0.0f || l2 < 0.0f) continue;
      if ((l0 == 0.0f && !o0) || (l1 == 0.0f && !o1) || (l2 == 0.0f && !o2)) continue;
      std::uint8_t& st = srow[x];
      if (stencilTest) {
        if (p.stencil == UIStencilOp::Test && st != p.ref) continue;
        if (p.stencil == UIStencilOp::WriteMask && st != static_cast<std::uint8_t>(p.ref - 1)) continue;
        if (p.stencil == UIStencilOp::EraseMask) {
          if (st == p.ref) st = static_cast<std::uint8_t>(p.ref - 1);
          continue;
        }
      }
      float a0 = l0 * q0, a1 = l1 * q1, a2 = l2 * q2;
      float norm = 1.0f / (a0 + a1 + a2);
      a0 *= norm;
      a1 *= norm;
      a2 *= norm;
      Vector4 col = uniformColor ? v0.color : v0.color * a0 + v1.color * a1 + v2.color * a2;
      if (sampler) {
        float u = v0.uv.x * a0 + v1.uv.x * a1 + v2.uv.x * a2;
        float v = v0.uv.y * a0 + v1.uv.y * a1 + v2.uv.y * a2;
        col *= sampler->Sample(u, v);
      }
      float sa = std::clamp(col.w, 0.0f, 1.0f);
      if (p.stencil == UIStencilOp::WriteMask) {
        if (sa <= 0.001f) continue;
        st = p.ref;
      }
      if (!writesColor || sa <= 0.0f) continue;
      Color32& d = row[x];
      ++pixelsTouched_;
      if (sa >= 1.0f) {
        d = Color32(ToByte(col.x), ToByte(col.y), ToByte(col.z), 255);
        continue;
      }
      float ia = 1.0f - sa;
      float dr = d.r / 255.0f, dg = d.g / 255.0f, db = d.b / 255.0f, da = d.a / 255.0f;
      d = Color32(ToByte(col.x * sa + dr * ia), ToByte(col.y * sa + dg * ia), ToByte(col.z * sa + db * ia),
                  ToByte(sa + da * ia));
    }
  }
}

}  // namespace engine
