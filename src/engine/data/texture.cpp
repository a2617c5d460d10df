#include "engine/data/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/vector_clones.h"

namespace engine {
namespace {

Texture::ReadPixelsSource gReadPixelsSource = nullptr;

constexpr float kInv255 = 1.0f / 255.0f;

inline Vector4 ToFloat(const Color32& c) {
  return Vector4(c.r * kInv255, c.g * kInv255, c.b * kInv255, c.a * kInv255);
}

// Keeps coordinates far outside the texture from overflowing the integer
// conversion; at that distance repeating has no precision left anyway.
inline float Tame(float x) {
  if (!std::isfinite(x)) return 0.0f;
  if (x > 1.0e7f) return 1.0e7f;
  if (x < -1.0e7f) return -1.0e7f;
  return x;
}

// floor for values already tamed into the int range.
inline int FastFloor(float x) {
  int i = static_cast<int>(x);
  return x < static_cast<float>(i) ? i - 1 : i;
}

}  // namespace

int WrapTexelCoordinate(int i, int size, TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Repeat: {
      int r = i % size;
      return r < 0 ? r + size : r;
    }
    case TextureWrapMode::Clamp:
      return i < 0 ? 0 : (i >= size ? size - 1 : i);
    case TextureWrapMode::Mirror: {
      int period = 2 * size;
      int r = i % period;
      if (r < 0) r += period;
      return r < size ? r : period - 1 - r;
    }
    case TextureWrapMode::MirrorOnce: {
      int m = i < 0 ? -i - 1 : i;
      return m >= size ? size - 1 : m;
    }
  }
  return 0;
}

Vector4 TextureSampler::Fetch(int x, int y) const {
  if (!valid()) return Vector4(1.0f);
  int tx = WrapTexelCoordinate(x, width, wrapU);
  int ty = WrapTexelCoordinate(y, height, wrapV);
  return ToFloat(texels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx)]);
}

Vector4 TextureSampler::SampleNearest(float u, float v) const {
  if (!valid()) return Vector4(1.0f);
  float x = Tame(u * static_cast<float>(width));
  float y = Tame(v * static_cast<float>(height));
  return Fetch(FastFloor(x), FastFloor(y));
}

Vector4 TextureSampler::SampleBilinear(float u, float v) const {
  if (!valid()) return Vector4(1.0f);
  float x = Tame(u * static_cast<float>(width) - 0.5f);
  float y = Tame(v * static_cast<float>(height) - 0.5f);
  int x0 = FastFloor(x);
  int y0 = FastFloor(y);
  float fx = x - static_cast<float>(x0);
  float fy = y - static_cast<float>(y0);
  // Inside the texture (the usual case) no wrapping is needed.
  int ax = x0, bx = x0 + 1, ay = y0, by = y0 + 1;
  if (static_cast<unsigned>(x0) >= static_cast<unsigned>(width - 1)) {
    ax = WrapTexelCoordinate(x0, width, wrapU);
    bx = WrapTexelCoordinate(x0 + 1, width, wrapU);
  }
  if (static_cast<unsigned>(y0) >= static_cast<unsigned>(height - 1)) {
    ay = WrapTexelCoordinate(y0, height, wrapV);
    by = WrapTexelCoordinate(y0 + 1, height, wrapV);
  }
  const std::size_t w = static_cast<std::size_t>(width);
  const Color32* rowA = texels + static_cast<std::size_t>(ay) * w;
  const Color32* rowB = texels + static_cast<std::size_t>(by) * w;
  Vector4 c00 = ToFloat(rowA[ax]);
  Vector4 c10 = ToFloat(rowA[bx]);
  Vector4 c01 = ToFloat(rowB[ax]);
  Vector4 c11 = ToFloat(rowB[bx]);
  Vector4 bottom = c00 + (c10 - c00) * fx;
  Vector4 top = c01 + (c11 - c01) * fx;
  return bottom + (top - bottom) * fy;
}

namespace {

inline std::uint32_t Packed(const Color32& c) {
  return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
         (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

// RGBA8 spread into four 16-bit lanes, and back.
inline std::uint64_t Spread(const Color32& c) {
  std::uint64_t x = Packed(c);
  x = (x | (x << 16)) & 0x0000ffff0000ffffull;
  return (x | (x << 8)) & 0x00ff00ff00ff00ffull;
}
inline std::uint32_t Gather(std::uint64_t x) {
  x &= 0x00ff00ff00ff00ffull;
  x = (x | (x >> 8)) & 0x0000ffff0000ffffull;
  return static_cast<std::uint32_t>(x | (x >> 16));
}

// a + (b - a) * f / 256 in every lane, rounded: no lane reaches 2^16.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b, std::uint64_t f) {
  return ((a * (256 - f) + b * f + 0x0080008000800080ull) >> 8) & 0x00ff00ff00ff00ffull;
}

// A texel coordinate split into its whole texel and 1/256 steps of the
// fraction, tamed as Sample tames it.
inline void Split8(float x, int& whole, int& frac) {
  x = x == x ? x : 0.0f;
  x = x > -1.0e7f ? x : -1.0e7f;
  x = x < 1.0e7f ? x : 1.0e7f;
  int i = static_cast<int>(x);
  i -= x < static_cast<float>(i) ? 1 : 0;
  whole = i;
  frac = static_cast<int>((x - static_cast<float>(i)) * 256.0f);
}

}  // namespace

CRAFT_VECTOR_CLONES
void TextureSampler::SampleSpan(const float* u, const float* v, int n, std::uint32_t* rgba) const {
  if (!valid()) {
    for (int i = 0; i < n; ++i) rgba[i] = 0xffffffffu;
    return;
  }
  const std::size_t w = static_cast<std::size_t>(width);
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  if (filter == FilterMode::Point) {
    for (int i = 0; i < n; ++i) {
      int x = WrapTexelCoordinate(FastFloor(Tame(u[i] * fw)), width, wrapU);
      int y = WrapTexelCoordinate(FastFloor(Tame(v[i] * fh)), height, wrapV);
      rgba[i] = Packed(texels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)]);
    }
    return;
  }
  const unsigned lastX = static_cast<unsigned>(width - 1), lastY = static_cast<unsigned>(height - 1);
  // Coordinates first (a loop the compiler vectorises), texel centres on
  // whole texels; then the fetches.
  constexpr int kChunk = 64;
  int xs[kChunk], ys[kChunk], fxs[kChunk], fys[kChunk];
  for (int from = 0; from < n; from += kChunk) {
    const int count = std::min(kChunk, n - from);
    for (int i = 0; i < count; ++i) {
      Split8(u[from + i] * fw - 0.5f, xs[i], fxs[i]);
      Split8(v[from + i] * fh - 0.5f, ys[i], fys[i]);
    }
    for (int i = 0; i < count; ++i) {
      int ax = xs[i], ay = ys[i];
      int bx = ax + 1, by = ay + 1;
      if (static_cast<unsigned>(ax) >= lastX) {
        bx = WrapTexelCoordinate(ax + 1, width, wrapU);
        ax = WrapTexelCoordinate(ax, width, wrapU);
      }
      if (static_cast<unsigned>(ay) >= lastY) {
        by = WrapTexelCoordinate(ay + 1, height, wrapV);
        ay = WrapTexelCoordinate(ay, height, wrapV);
      }
      const Color32* rowA = texels + static_cast<std::size_t>(ay) * w;
      const Color32* rowB = texels + static_cast<std::size_t>(by) * w;
      const std::uint64_t wx = static_cast<std::uint64_t>(fxs[i]), wy = static_cast<std::uint64_t>(fys[i]);
      const std::uint64_t bottom = Mix(Spread(rowA[ax]), Spread(rowA[bx]), wx);
      const std::uint64_t top = Mix(Spread(rowB[ax]), Spread(rowB[bx]), wx);
      rgba[from + i] = Gather(Mix(bottom, top, wy));
    }
  }
}

Vector4 TextureSampler::Sample(float u, float v) const {
  return filter == FilterMode::Point ? SampleNearest(u, v) : SampleBilinear(u, v);
}

Texture::Texture(const Texture& other)
    : Object(other),
      width_(other.width_),
      height_(other.height_),
      wrapU_(other.wrapU_),
      wrapV_(other.wrapV_),
      filter_(other.filter_),
      anisoLevel_(other.anisoLevel_) {}

Vector2 Texture::texelSize() const {
  if (width_ <= 0 || height_ <= 0) return Vector2(0.0f);
  return Vector2(1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
}

TextureSampler Texture::sampler() const {
  TextureSampler s;
  std::span<const Color32> t = texels();
  if (!t.empty() && t.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    s.texels = t.data();
    s.width = width_;
    s.height = height_;
  }
  s.wrapU = wrapU_;
  s.wrapV = wrapV_;
  s.filter = filter_;
  return s;
}

void Texture::SetReadPixelsSource(ReadPixelsSource source) { gReadPixelsSource = source; }

const Texture* Texture::CurrentReadPixelsSource() { return gReadPixelsSource ? gReadPixelsSource() : nullptr; }

}  // namespace engine
