/*
 * Draws textured, coloured triangles on the CPU into a caller's pixel buffer, with clipping and a
 * stencil for masks. Begin sets the target, DrawTriangles only records commands with copies of
 * their geometry, and Flush does the drawing, so the pixel buffer must stay valid until then.
 * Flush splits the target into bands of rows that are drawn in parallel; each band runs the
 * commands in recorded order, which keeps blending and stencil results in order for every pixel.
 * Pairs of triangles that form a plain rectangle take a shorter path than general triangles.
 */
#include "engine/ui/ui_rasterizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/vector_clones.h"
#include "engine/data/texture2d.h"
#include "engine/render/render_threads.h"

namespace engine {

UIClipRect UIClipRect::Intersect(const UIClipRect& o) const {
  // Areas that do not overlap give an inverted rectangle, which callers must test for: 0..10 with
  // 20..30 gives x0 = 20 and x1 = 10.
  return UIClipRect{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void UIRasterizer::Begin(Color32* pixels, int width, int height) {
  pixels_ = pixels;
  // Without pixels the size becomes 0, which makes DrawTriangles record nothing.
  width_ = pixels ? std::max(0, width) : 0;
  height_ = pixels ? std::max(0, height) : 0;
  std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  // The stencil must start at 0 for each target. The clear is skipped when the size is the same
  // and no mask command was recorded since the last Begin.
  if (stencil_.size() != n) {
    stencil_.assign(n, 0);
  } else if (stencilUsed_) {
    std::fill(stencil_.begin(), stencil_.end(), 0);
  }
  stencilUsed_ = false;
  pixelsTouched_ = 0;
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  rects_.clear();
}

void UIRasterizer::DrawTriangles(std::span<const UIScreenVertex> vertices, std::span<const std::uint32_t> indices,
                                 const UIDrawParams& params) {
  if (!pixels_ || width_ == 0 || height_ == 0) return;
  // Test only reads the stencil, so it does not call for a clear.
  if (params.stencil == UIStencilOp::WriteMask || params.stencil == UIStencilOp::EraseMask) stencilUsed_ = true;
  Command c;
  c.params = params;
  // A missing or plain white texture is not sampled.
  if (params.texture && params.texture != Texture2D::whiteTexture()) {
    c.sampler = params.texture->sampler();
    c.sampled = c.sampler.valid();
  }
  c.firstIndex = indices_.size();
  // Incoming indices count from the start of this call's vertices; base moves them to their place
  // in the shared array.
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  const std::size_t count = vertices.size();
  // One or two indices left over at the end are ignored, and a triangle with an index out of range
  // is skipped.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::uint32_t a = indices[i], b = indices[i + 1], d = indices[i + 2];
    if (a >= count || b >= count || d >= count) continue;
    // Two triangles that make an upright rectangle of one colour with a
    // straight texture mapping (quads of images and glyphs) are drawn as
    // one rectangle.
    if (params.stencil == UIStencilOp::None && i + 5 < indices.size()) {
      // Limited to commands without a stencil operation, since Rectangle neither reads nor writes
      // the stencil.
      const std::uint32_t e = indices[i + 3], f = indices[i + 4], g = indices[i + 5];
      UIRect rect;
      if (e < count && f < count && g < count && AsRect(vertices, {a, b, d, e, f, g}, rect)) {
        // A rectangle also takes three slots, so Flush can step by three through both kinds. The
        // first slot holds the flag and the position in rects_; the other two are padding.
        indices_.insert(indices_.end(), {kRectFlag | static_cast<std::uint32_t>(rects_.size()), 0, 0});
        rects_.push_back(rect);
        // Together with the loop's own step this passes over both triangles of the pair.
        i += 3;
        continue;
      }
    }
    indices_.insert(indices_.end(), {base + a, base + b, base + d});
  }
  c.indexCount = indices_.size() - c.firstIndex;
  if (c.indexCount > 0) commands_.push_back(c);
}

void UIRasterizer::Flush() {
  if (commands_.empty()) return;
  // Rounded up, so a last band with fewer rows is still drawn.
  const int bands = (height_ + kBandRows - 1) / kBandRows;
  // Each band counts into its own slot, so threads never add to the same number; the sums are
  // joined after the parallel part.
  std::vector<long long> touched(static_cast<std::size_t>(bands), 0);
  RenderThreads::ParallelFor(bands, [&](int band) {
    const int y0 = band * kBandRows, y1 = std::min(height_, y0 + kBandRows);
    long long& count = touched[static_cast<std::size_t>(band)];
    for (const Command& c : commands_)
      for (std::size_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3) {
        if (indices_[i] & kRectFlag)
          Rectangle(rects_[indices_[i] & ~kRectFlag], c, y0, y1, count);
        else
          Triangle(vertices_[indices_[i]], vertices_[indices_[i + 1]], vertices_[indices_[i + 2]], c, y0, y1, count);
      }
  });
  for (long long t : touched) pixelsTouched_ += t;
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  rects_.clear();
}

namespace {

// Twice the signed area of the triangle a, b, p. The sign tells on which side of the line a-b the
// point lies, and 0 means on it. For a = (0, 0), b = (4, 0), p = (0, 4) the result is 16.
inline float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

inline std::uint32_t ToByte(float v) {
  v = v > 0.0f ? v : 0.0f;  // NaN too
  v = v < 1.0f ? v : 1.0f;
  // Adding 0.5 before the cut rounds to the nearest byte: 0.5 becomes 128.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
}

// x * y / 255 for bytes, rounded.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
  // Divides by 255 with shifts alone. For 255 * 255, t is 65153, t >> 8 is 254, and 65407 >> 8
  // gives 255, so full times full stays full.
  std::uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// A colour of bytes (alpha a, 1..255) written over a pixel.
inline Color32 Over(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, Color32 d) {
  if (a >= 255) return Color32(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
  // The pixel keeps the share the source leaves uncovered; its alpha grows by the same rule, as a
  // plus the remaining part of d.a.
  const std::uint32_t ia = 255 - a;
  return Color32(static_cast<std::uint8_t>(Mul255(r, a) + Mul255(d.r, ia)),
                 static_cast<std::uint8_t>(Mul255(g, a) + Mul255(d.g, ia)),
                 static_cast<std::uint8_t>(Mul255(b, a) + Mul255(d.b, ia)),
                 static_cast<std::uint8_t>(a + Mul255(d.a, ia)));
}

// Two byte channels in 16-bit lanes (0x00XX00YY) each times f / 255, rounded
// as Mul255 does.
inline std::uint32_t Scale2(std::uint32_t lanes, std::uint32_t f) {
  // The lanes cannot spill into each other: the largest is 255 * 255 + 128 = 65153, and the
  // correction adds at most 254, which still fits in 16 bits.
  const std::uint32_t t = lanes * f + 0x00800080u;
  return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// One colour over a run of pixels.
CRAFT_VECTOR_CLONES
void FillRun(Color32* row, int n, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  if (a >= 255) {
    std::fill(row, row + n, Color32(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b), 255));
    return;
  }
  const std::uint32_t ia = 255 - a;
  // The source's share is the same for the whole run, so it is computed once. The packing relies
  // on r being the lowest byte of the pixel word and alpha the highest.
  const std::uint32_t src = Mul255(r, a) | (Mul255(g, a) << 8) | (Mul255(b, a) << 16) | (a << 24);
  for (int i = 0; i < n; ++i) {
    std::uint32_t d;
    std::memcpy(&d, static_cast<const void*>(row + i), sizeof d);
    // A plain add is enough, as no channel can carry into the next: the source gives at most a and
    // the pixel at most 255 - a, for example 128 + 127 = 255.
    d = src + (Scale2(d & 0x00ff00ffu, ia) | (Scale2((d >> 8) & 0x00ff00ffu, ia) << 8));
    std::memcpy(static_cast<void*>(row + i), &d, sizeof d);
  }
}

// Colours (the vertex colours by the weights, times the texels when given)
// blended over a run of pixels; returns how many were not fully transparent.
CRAFT_VECTOR_CLONES
int BlendRun(Color32* row, int n, bool uniform, const Vector4& c0, const Vector4& c1, const Vector4& c2,
             const float* a0, const float* a1, const float* a2, const std::uint32_t* texels) {
  // Sets the limit on n: callers must split runs into chunks of at most 64 pixels.
  std::uint32_t r[64], g[64], b[64], a[64];
  for (int i = 0; i < n; ++i) {
    float cr = c0.x, cg = c0.y, cb = c0.z, ca = c0.w;
    // With uniform set, c0 is the colour of the whole run and the weight arrays are not read.
    if (!uniform) {
      cr = c0.x * a0[i] + c1.x * a1[i] + c2.x * a2[i];
      cg = c0.y * a0[i] + c1.y * a1[i] + c2.y * a2[i];
      cb = c0.z * a0[i] + c1.z * a1[i] + c2.z * a2[i];
      ca = c0.w * a0[i] + c1.w * a1[i] + c2.w * a2[i];
    }
    r[i] = ToByte(cr);
    g[i] = ToByte(cg);
    b[i] = ToByte(cb);
    a[i] = ToByte(ca);
  }
  if (texels) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t t = texels[i];
      r[i] = Mul255(r[i], t & 255u);
      g[i] = Mul255(g[i], (t >> 8) & 255u);
      b[i] = Mul255(b[i], (t >> 16) & 255u);
      a[i] = Mul255(a[i], t >> 24);
    }
  }
  // Over: a of the source plus 255 - a of the pixel, two channels at a time;
  // a transparent source leaves the pixel as it was.
  int shown = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t d;
    std::memcpy(&d, static_cast<const void*>(row + i), sizeof d);
    const std::uint32_t ia = 255 - a[i];
    const std::uint32_t rb = Scale2(r[i] | (b[i] << 16), a[i]) + Scale2(d & 0x00ff00ffu, ia);
    // The 255 in the upper lane stands in for the source's alpha; scaled by a it yields a, so the
    // alpha channel follows the same formula as the colours.
    const std::uint32_t ga = Scale2(g[i] | (255u << 16), a[i]) + Scale2((d >> 8) & 0x00ff00ffu, ia);
    d = rb | (ga << 8);
    std::memcpy(static_cast<void*>(row + i), &d, sizeof d);
    shown += a[i] != 0 ? 1 : 0;
  }
  return shown;
}

}  // namespace

// Draws the part of one triangle that lies in a band. For each row it narrows the pixel range edge
// by edge until only covered pixels remain, then colours that run by one of three ways: a plain
// fill, chunks through BlendRun, or pixel by pixel when the stencil is involved.
void UIRasterizer::Triangle(const UIScreenVertex& v0, const UIScreenVertex& v1, const UIScreenVertex& v2,
                            const Command& c, int bandY0, int bandY1, long long& touched) {
  const UIDrawParams& p = c.params;
  if (std::max({v0.y, v1.y, v2.y}) < static_cast<float>(bandY0) - 1.0f ||
      std::min({v0.y, v1.y, v2.y}) > static_cast<float>(bandY1) + 1.0f)
    return;  // not in this band
  float area = Edge(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
  // Drops triangles with no area, which would make 1 / area useless. The negated test also catches
  // NaN.
  if (!(std::fabs(area) > 1e-12f) || !std::isfinite(area)) return;
  UIClipRect clip = p.clip.Intersect(full());
  // Limiting the clip to the band keeps its writes to pixels and stencil apart from those of bands
  // drawn at the same time.
  clip.y0 = std::max(clip.y0, bandY0);
  clip.y1 = std::min(clip.y1, bandY1);
  if (clip.empty()) return;
  float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
  float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
  int x0 = std::max(clip.x0, static_cast<int>(std::floor(minX)));
  int x1 = std::min(clip.x1, static_cast<int>(std::ceil(maxX)) + 1);
  int y0 = std::max(clip.y0, static_cast<int>(std::floor(minY)));
  int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY)) + 1);
  if (x0 >= x1 || y0 >= y1) return;

  // Keeps the sign of the area, so weights are positive inside the triangle for either winding.
  const float inv = 1.0f / area;
  // Perspective: interpolate attribute / w and 1 / w. Flat (screen-space)
  // triangles interpolate the weights as they are.
  const bool perspective = p.perspective && !(v0.w == v1.w && v1.w == v2.w);
  // When all three w are equal the factor would cancel out, so 1 serves as well and the
  // normalising step can be skipped.
  const float q0 = perspective ? 1.0f / v0.w : 1.0f;
  const float q1 = perspective ? 1.0f / v1.w : 1.0f;
  const float q2 = perspective ? 1.0f / v2.w : 1.0f;
  const bool stencilTest = p.stencil != UIStencilOp::None;
  const bool writesColor = p.drawColor && p.stencil != UIStencilOp::EraseMask;
  const bool uniformColor = v0.color == v1.color && v1.color == v2.color;
  // One colour, no texture, no stencil: rows are plain fills.
  const bool fill = uniformColor && !c.sampled && !stencilTest;
  const float fillAlpha = std::clamp(v0.color.w, 0.0f, 1.0f);
  // A stencil command never counts as a fill, so leaving early here cannot lose a mask write.
  if (fill && (!writesColor || !(fillAlpha > 0.0f))) return;

  // Edge functions step linearly: evaluate at the first pixel centre and add.
  const float e0dx = -(v2.y - v1.y), e0dy = (v2.x - v1.x);
  const float e1dx = -(v0.y - v2.y), e1dy = (v0.x - v2.x);
  const float e2dx = -(v1.y - v0.y), e2dy = (v1.x - v0.x);
  // The inward normal of a shared edge points opposite ways in its two
  // triangles, so exactly one of them owns the pixel centres on it.
  auto owns = [](float nx, float ny) { return ny > 0.0f || (ny == 0.0f && nx > 0.0f); };
  // Turns the normals inward for clockwise and counter-clockwise triangles alike, as the ownership
  // rule expects.
  const float sgn = area > 0.0f ? 1.0f : -1.0f;
  const bool o0 = owns(e0dx * sgn, e0dy * sgn), o1 = owns(e1dx * sgn, e1dy * sgn), o2 = owns(e2dx * sgn, e2dy * sgn);

  constexpr int kChunk = 64;
  float us[kChunk], vs[kChunk];
  std::uint32_t texels[kChunk];
  const float edx[3] = {e0dx, e1dx, e2dx};
  const bool own[3] = {o0, o1, o2};
  for (int y = y0; y < y1; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float px = static_cast<float>(x0) + 0.5f;
    // Computed afresh for each row at the centre of pixel x0, so rounding errors do not build up
    // down the triangle.
    const float wr[3] = {Edge(v1.x, v1.y, v2.x, v2.y, px, py), Edge(v2.x, v2.y, v0.x, v0.y, px, py),
                         Edge(v0.x, v0.y, v1.x, v1.y, px, py)};
    // Weight i at pixel x of this row; a pixel centre is inside when every
    // weight is above 0, or 0 on an edge the triangle owns.
    auto weight = [&](int i, int x) { return (wr[i] + edx[i] * static_cast<float>(x - x0)) * inv; };
    auto passes = [&](int i, int x) {
      const float l = weight(i, x);
      return l > 0.0f || (l == 0.0f && own[i]);
    };
    // Each weight is monotonic along the row, so each edge passes on one
    // run of pixels: found from its crossing, then nudged to the exact test.
    int first = x0, last = x1 - 1;
    for (int i = 0; i < 3 && first <= last; ++i) {
      const float slope = edx[i] * inv;
      // The edge is parallel to the row, so its weight is constant and one pixel decides for the
      // whole row.
      if (!(slope != 0.0f)) {
        if (!passes(i, x0)) first = last + 1;
        continue;
      }
      // Where the weight reaches 0. With x0 = 10, weight -0.5 there and slope 0.25, the crossing
      // is 12. Pixel 12 then has weight 0 and is kept only if the edge is owned; otherwise the run
      // starts at 13.
      float cross = std::floor(static_cast<float>(x0) - weight(i, x0) / slope);
      // Bounded before the cast, because converting a float outside the range of int is undefined.
      if (!(cross >= static_cast<float>(x0 - 1))) cross = static_cast<float>(x0 - 1);  // NaN too
      if (!(cross <= static_cast<float>(x1))) cross = static_cast<float>(x1);
      int at = static_cast<int>(cross);
      if (slope > 0.0f) {  // passes from `at` on
        // Starts no earlier than the run left by the previous edges, so an edge can only shrink
        // it.
        at = std::max(at, first);
        while (at > first && passes(i, at - 1)) --at;
        while (at <= last && !passes(i, at)) ++at;
        first = at;
      } else {  // passes up to `at`
        at = std::min(at, last);
        while (at < last && passes(i, at + 1)) ++at;
        while (at >= first && !passes(i, at)) --at;
        last = at;
      }
    }
    if (first > last) continue;
    const float f0 = weight(0, first), f1 = weight(1, first), f2 = weight(2, first);
    Color32* row = pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::uint8_t* srow = stencil_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    if (fill) {
      const Vector4& col = v0.color;
      FillRun(row + first, last - first + 1, ToByte(col.x), ToByte(col.y), ToByte(col.z), ToByte(fillAlpha));
      touched += last - first + 1;
      continue;
    }
    const float d0 = e0dx * inv, d1 = e1dx * inv, d2 = e2dx * inv;
    // The work arrays hold 64 pixels, so a run of 150 is handled as 64, 64 and 22.
    for (int from = first; from <= last; from += kChunk) {
      const int n = std::min(kChunk, last - from + 1);
      // Weights of each pixel of the chunk.
      float a0s[kChunk], a1s[kChunk], a2s[kChunk];
      for (int i = 0; i < n; ++i) {
        // Counted from the start of the run and not of the chunk, so the weights continue evenly
        // across chunk borders.
        const float k = static_cast<float>(from - first + i);
        float a0 = (f0 + d0 * k) * q0, a1 = (f1 + d1 * k) * q1, a2 = (f2 + d2 * k) * q2;
        if (perspective) {
          // After scaling by 1 / w the weights no longer add up to 1; this restores that, and
          // gives the perspective-correct share of each vertex.
          const float norm = 1.0f / (a0 + a1 + a2);
          a0 *= norm;
          a1 *= norm;
          a2 *= norm;
        }
        a0s[i] = a0;
        a1s[i] = a1;
        a2s[i] = a2;
      }
      if (c.sampled) {
        for (int i = 0; i < n; ++i) {
          us[i] = v0.uv.x * a0s[i] + v1.uv.x * a1s[i] + v2.uv.x * a2s[i];
          vs[i] = v0.uv.y * a0s[i] + v1.uv.y * a1s[i] + v2.uv.y * a2s[i];
        }
        c.sampler.SampleSpan(us, vs, n, texels);
      }
      if (!stencilTest) {
        if (!writesColor) continue;
        // Without a stencil the pixels do not depend on any per-pixel test, so the chunk is
        // blended in one go.
        touched += BlendRun(row + from, n, uniformColor, v0.color, v1.color, v2.color, a0s, a1s, a2s,
                            c.sampled ? texels : nullptr);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        const int x = from + i;
        std::uint8_t& st = srow[x];
        if (stencilTest) {
          if (p.stencil == UIStencilOp::Test && st != p.ref) continue;
          // A mask is written only where the enclosing level already stands, so masks nest: with
          // ref 2, only pixels holding 1 can become 2.
          if (p.stencil == UIStencilOp::WriteMask && st != static_cast<std::uint8_t>(p.ref - 1)) continue;
          if (p.stencil == UIStencilOp::EraseMask) {
            // Undoes one mask level: with ref 2, pixels holding 2 return to 1 and others stay. No
            // colour is drawn.
            if (st == p.ref) st = static_cast<std::uint8_t>(p.ref - 1);
            continue;
          }
        }
        const Vector4 col =
            uniformColor ? v0.color : v0.color * a0s[i] + v1.color * a1s[i] + v2.color * a2s[i];
        std::uint32_t r = ToByte(col.x), g = ToByte(col.y), b = ToByte(col.z), a = ToByte(col.w);
        if (c.sampled) {
          const std::uint32_t t = texels[i];
          r = Mul255(r, t & 255u);
          g = Mul255(g, (t >> 8) & 255u);
          b = Mul255(b, (t >> 16) & 255u);
          a = Mul255(a, t >> 24);
        }
        if (p.stencil == UIStencilOp::WriteMask) {
          // Transparent texels leave the stencil alone, so the mask takes the shape of the visible
          // image and not of its triangles.
          if (a == 0) continue;
          st = p.ref;
        }
        // Comes after the stencil write, so a mask with drawColor off still marks its pixels.
        if (!writesColor || a == 0) continue;
        ++touched;
        row[x] = Over(r, g, b, a, row[x]);
      }
    }
  }
}

// Decides whether six vertices form a rectangle that Rectangle can draw, and fills out only on
// success. Comparisons are exact: a slightly rotated quad fails and is drawn as two triangles
// instead.
bool UIRasterizer::AsRect(std::span<const UIScreenVertex> v, std::array<std::uint32_t, 6> tri, UIRect& out) {
  const UIScreenVertex& first = v[tri[0]];
  float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
  for (std::uint32_t k : tri) {
    const UIScreenVertex& p = v[k];
    // Rectangle uses one colour and steps the texture evenly, so colour and w must agree at every
    // vertex.
    if (!(p.color == first.color) || p.w != first.w) return false;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Refuses empty, NaN and infinite boxes; Rectangle later divides by this width and height.
  if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return false;
  // Every corner on the box, the texture straight along it, and the two
  // triangles meeting on a diagonal with a corner of their own each.
  float u0 = 0, u1 = 0, t0 = 0, t1 = 0;
  int corners = 0;
  for (std::uint32_t k : tri) {
    const UIScreenVertex& p = v[k];
    const bool left = p.x == x0, bottom = p.y == y0;
    if (!left && p.x != x1) return false;
    if (!bottom && p.y != y1) return false;
    // One bit per corner: 1 for left bottom, 2 for right bottom, 4 for left top, 8 for right top,
    // where bottom means the smaller y. All four together make 15.
    corners |= 1 << ((left ? 0 : 1) + (bottom ? 0 : 2));
    (left ? u0 : u1) = p.uv.x;
    (bottom ? t0 : t1) = p.uv.y;
  }
  if (corners != 15) return false;
  for (std::uint32_t k : tri) {
    const UIScreenVertex& p = v[k];
    // The first pass kept only the last coordinate seen on each side, so every vertex is checked
    // against it. A texture turned by 90 degrees fails here.
    if (p.uv.x != (p.x == x0 ? u0 : u1) || p.uv.y != (p.y == y0 ? t0 : t1)) return false;
  }
  auto corner = [&](std::uint32_t k) { return (v[k].x == x0 ? 0 : 1) + (v[k].y == y0 ? 0 : 2); };
  int first0 = 0, second0 = 0;
  for (int k = 0; k < 3; ++k) {
    first0 |= 1 << corner(tri[static_cast<std::size_t>(k)]);
    second0 |= 1 << corner(tri[static_cast<std::size_t>(k) + 3]);
  }
  // For corners left bottom, left top, right top and then right top, right bottom, left bottom,
  // the sets are 13 and 11, and they share 9, a diagonal. Triangles overlapping along a side would
  // share a different pair.
  const int shared = first0 & second0;
  // Each triangle has three different corners and they share a diagonal.
  if (std::popcount(static_cast<unsigned>(first0)) != 3 || std::popcount(static_cast<unsigned>(second0)) != 3 ||
      (shared != (1 | 8) && shared != (2 | 4)))
    return false;
  out = UIRect{x0, y0, x1, y1, u0, u1, t0, t1, first.color};
  return true;
}

// Draws the part of a rectangle that lies in a band. Its edge rule matches the ownership rule in
// Triangle, so shapes that touch neither overlap nor leave a gap, whichever path draws them.
void UIRasterizer::Rectangle(const UIRect& r, const Command& c, int bandY0, int bandY1, long long& touched) {
  const UIDrawParams& p = c.params;
  if (!p.drawColor) return;
  UIClipRect clip = p.clip.Intersect(full());
  clip.y0 = std::max(clip.y0, bandY0);
  clip.y1 = std::min(clip.y1, bandY1);
  // Pixels whose centres are inside: from the left and bottom edges, up to
  // but not on the right and top ones.
  auto edge = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e8f, 1e8f)); };
  // For a rectangle from 2.5 to 5.5 this gives 2 and 5, so pixels 2, 3 and 4 are drawn: the centre
  // of 2 lies on the left edge and counts, that of 5 lies on the right edge and does not.
  const int x0 = std::max(clip.x0, edge(r.x0)), x1 = std::min(clip.x1, edge(r.x1));
  const int y0 = std::max(clip.y0, edge(r.y0)), y1 = std::min(clip.y1, edge(r.y1));
  if (x0 >= x1 || y0 >= y1) return;
  const Vector4& col = r.color;
  if (!c.sampled) {
    const float alpha = std::clamp(col.w, 0.0f, 1.0f);
    // A fully transparent rectangle changes nothing and is not counted as touched.
    if (!(alpha > 0.0f)) return;
    for (int y = y0; y < y1; ++y) {
      FillRun(pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x0, x1 - x0, ToByte(col.x),
              ToByte(col.y), ToByte(col.z), ToByte(alpha));
    }
    touched += static_cast<long long>(x1 - x0) * (y1 - y0);
    return;
  }
  constexpr int kChunk = 64;
  float us[kChunk], vs[kChunk], unused[kChunk] = {};
  std::uint32_t texels[kChunk];
  // Texture step per pixel. For a width of 10 and u from 0 to 1 it is 0.1, and the first pixel,
  // sampled at its centre, gets u = 0.05 when the left edge is on a pixel border.
  const float du = (r.u1 - r.u0) / (r.x1 - r.x0), dv = (r.v1 - r.v0) / (r.y1 - r.y0);
  for (int y = y0; y < y1; ++y) {
    // AsRect has ensured that v depends on y alone, so one value serves the whole row.
    const float v = r.v0 + (static_cast<float>(y) + 0.5f - r.y0) * dv;
    Color32* row = pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int from = x0; from < x1; from += kChunk) {
      const int n = std::min(kChunk, x1 - from);
      for (int i = 0; i < n; ++i) {
        us[i] = r.u0 + (static_cast<float>(from + i) + 0.5f - r.x0) * du;
        vs[i] = v;
      }
      c.sampler.SampleSpan(us, vs, n, texels);
      // The colour is uniform, so the weight arrays only fill the parameters.
      touched += BlendRun(row + from, n, true, col, col, col, unused, unused, unused, texels);
    }
  }
}

}  // namespace engine
