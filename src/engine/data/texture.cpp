/*
 * Reads colours out of 8-bit RGBA texels at normalised coordinates, with nearest or bilinear
 * filtering and a wrap mode per axis. Texture::sampler puts the size, the settings and a pointer
 * to the texels into a TextureSampler, and sampling works from that alone. Sample takes one point
 * and filters in floating point; SampleSpan takes many and filters in integer arithmetic, using
 * AVX2 for groups of eight where it can. An invalid sampler yields white.
 */
#include "engine/data/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/vector_clones.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// Shared by the whole process; null until SetReadPixelsSource is called.
Texture::ReadPixelsSource gReadPixelsSource = nullptr;

constexpr float kInv255 = 1.0f / 255.0f;

inline Vector4 ToFloat(const Color32& c) {
  return Vector4(c.r * kInv255, c.g * kInv255, c.b * kInv255, c.a * kInv255);
}

// Keeps coordinates far outside the texture from overflowing the integer
// conversion; at that distance repeating has no precision left anyway.
inline float Tame(float x) {
  // NaN and infinities go to 0, because converting them to int is undefined.
  if (!std::isfinite(x)) return 0.0f;
  if (x > 1.0e7f) return 1.0e7f;
  if (x < -1.0e7f) return -1.0e7f;
  return x;
}

// floor for values already tamed into the int range.
inline int FastFloor(float x) {
  // The cast truncates toward zero, so negative fractions need one step down: -0.5 casts to 0 and
  // becomes -1, while -2.0 stays -2.
  int i = static_cast<int>(x);
  return x < static_cast<float>(i) ? i - 1 : i;
}

}  // namespace

// Maps any texel index to 0..size-1. The size must be positive, since Repeat and Mirror divide by
// it.
int WrapTexelCoordinate(int i, int size, TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Repeat: {
      // % keeps the sign of i, so with size 4 index -1 gives -1 here and 3 after the correction.
      int r = i % size;
      return r < 0 ? r + size : r;
    }
    case TextureWrapMode::Clamp:
      return i < 0 ? 0 : (i >= size ? size - 1 : i);
    case TextureWrapMode::Mirror: {
      // One period is the row forward and then backward. With size 4, index 4 gives 3, 5 gives 2,
      // and -1 becomes 7 and then 0.
      int period = 2 * size;
      int r = i % period;
      if (r < 0) r += period;
      return r < size ? r : period - 1 - r;
    }
    case TextureWrapMode::MirrorOnce: {
      // Reflects once about zero and clamps beyond that: with size 4, -1 gives 0, -4 gives 3 and
      // -5 also gives 3.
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
  // The index is computed in size_t so that the row offset of a large texture does not overflow
  // int.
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
  // Texel centres lie at half coordinates, so the shift puts them on whole numbers. With width 4,
  // u = 0.5 gives x = 1.5, an equal blend of texels 1 and 2.
  float x = Tame(u * static_cast<float>(width) - 0.5f);
  float y = Tame(v * static_cast<float>(height) - 0.5f);
  int x0 = FastFloor(x);
  int y0 = FastFloor(y);
  float fx = x - static_cast<float>(x0);
  float fy = y - static_cast<float>(y0);
  // Inside the texture (the usual case) no wrapping is needed.
  int ax = x0, bx = x0 + 1, ay = y0, by = y0 + 1;
  // As unsigned, a negative x0 becomes huge, so one comparison catches both the left side and the
  // last column, whose right neighbour lies outside. With width 1 it is always true.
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

// Red goes in the low byte and alpha in the high one. The AVX2 path loads texels as little-endian
// 32-bit integers, and its words have to agree with these.
inline std::uint32_t Packed(const Color32& c) {
  return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
         (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

// RGBA8 spread into four 16-bit lanes, and back.
inline std::uint64_t Spread(const Color32& c) {
  // For example 0x44332211 becomes 0x0000443300002211 and then 0x0044003300220011, leaving each
  // channel eight spare bits for Mix to multiply into.
  std::uint64_t x = Packed(c);
  x = (x | (x << 16)) & 0x0000ffff0000ffffull;
  return (x | (x << 8)) & 0x00ff00ff00ff00ffull;
}
inline std::uint32_t Gather(std::uint64_t x) {
  // Undoes Spread step by step; the final cast drops the leftover upper half.
  x &= 0x00ff00ff00ff00ffull;
  x = (x | (x >> 8)) & 0x0000ffff0000ffffull;
  return static_cast<std::uint32_t>(x | (x >> 16));
}

// a + (b - a) * f / 256 in every lane, rounded: no lane reaches 2^16.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b, std::uint64_t f) {
  // f runs from 0 to 256. The largest lane sum is 255 * 256 + 128 = 65408, so nothing carries into
  // the next lane. The mask removes the low bits of the neighbouring lane that the shift brings
  // in. Mixing 0 and 255 at f = 128 gives 128.
  return ((a * (256 - f) + b * f + 0x0080008000800080ull) >> 8) & 0x00ff00ff00ff00ffull;
}

// A texel coordinate split into its whole texel and 1/256 steps of the
// fraction, tamed as Sample tames it.
inline void Split8(float x, int& whole, int& frac) {
  // Only NaN differs from itself. The steps are plain selections rather than early returns, which
  // suits the vectorised loop in SampleSpan.
  x = x == x ? x : 0.0f;
  x = x > -1.0e7f ? x : -1.0e7f;
  x = x < 1.0e7f ? x : 1.0e7f;
  int i = static_cast<int>(x);
  i -= x < static_cast<float>(i) ? 1 : 0;
  whole = i;
  // x = 1.75 gives whole 1 and frac 192; x = -0.5 gives -1 and 128. A tiny negative x can round up
  // to frac 256, which Mix takes as all of b.
  frac = static_cast<int>((x - static_cast<float>(i)) * 256.0f);
}

#if defined(__x86_64__) && defined(__GNUC__)
// a + (b - a) * f / 256 in every 16-bit lane, rounded, as Mix does.
__attribute__((target("avx2"))) inline __m256i Mix16(__m256i a, __m256i b, __m256i f) {
  // Sums go up to 65408, beyond the signed 16-bit range, but the low product bits are the same
  // either way and the logical shift reads them as unsigned.
  const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight bilinear samples at once with AVX2 gathers, inside the texture
// (no wrapping): the same integer arithmetic as Mix, lane by lane.
__attribute__((target("avx2"))) void Bilinear8Avx2(const Color32* texels, int width, const int* xs, const int* ys,
                                                   const int* fxs, const int* fys, std::uint32_t* out) {
  // The caller must ensure 0 <= x < width - 1 and 0 <= y < height - 1 for all eight samples, since
  // each gather also reads the right and upper neighbours unchecked.
  const __m256i w = _mm256_set1_epi32(width);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys));
  const __m256i i00 = _mm256_add_epi32(_mm256_mullo_epi32(y, w), x);
  const __m256i i01 = _mm256_add_epi32(i00, w);
  const __m256i one = _mm256_set1_epi32(1);
  const int* base = reinterpret_cast<const int*>(texels);
  const __m256i c00 = _mm256_i32gather_epi32(base, i00, 4);
  const __m256i c10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(i00, one), 4);
  const __m256i c01 = _mm256_i32gather_epi32(base, i01, 4);
  const __m256i c11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(i01, one), 4);
  // Each sample's weight spread over its four 16-bit channels, for the low
  // and high halves that unpacking gives.
  const __m256i lowMask = _mm256_setr_epi8(0, -128, 0, -128, 0, -128, 0, -128, 4, -128, 4, -128, 4, -128, 4, -128,
                                           0, -128, 0, -128, 0, -128, 0, -128, 4, -128, 4, -128, 4, -128, 4, -128);
  const __m256i highMask = _mm256_setr_epi8(8, -128, 8, -128, 8, -128, 8, -128, 12, -128, 12, -128, 12, -128, 12,
                                            -128, 8, -128, 8, -128, 8, -128, 8, -128, 12, -128, 12, -128, 12, -128,
                                            12, -128);
  // Only the low byte of each weight is copied by the masks. That is enough because frac 256
  // arises only with a negative whole texel, which never comes here.
  const __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fxs));
  const __m256i fy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fys));
  const __m256i zero = _mm256_setzero_si256();
  __m256i wx = _mm256_shuffle_epi8(fx, lowMask), wy = _mm256_shuffle_epi8(fy, lowMask);
  const __m256i lo = Mix16(Mix16(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero), wx),
                           Mix16(_mm256_unpacklo_epi8(c01, zero), _mm256_unpacklo_epi8(c11, zero), wx), wy);
  wx = _mm256_shuffle_epi8(fx, highMask);
  wy = _mm256_shuffle_epi8(fy, highMask);
  const __m256i hi = Mix16(Mix16(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero), wx),
                           Mix16(_mm256_unpackhi_epi8(c01, zero), _mm256_unpackhi_epi8(c11, zero), wx), wy);
  // Unpacking and packing both work within 128-bit halves: lo holds samples 0, 1, 4, 5 and hi
  // holds 2, 3, 6, 7, so the pack restores the original order.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(lo, hi));
}

bool HasAvx2() {
  // Asked once and kept. Only the functions marked with the avx2 target use these instructions, so
  // this check must come before any call to them.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
// Never reached, as HasAvx2 is false here; it lets SampleSpan compile unchanged.
void Bilinear8Avx2(const Color32*, int, const int*, const int*, const int*, const int*, std::uint32_t*) {}
bool HasAvx2() { return false; }
#endif

}  // namespace

// Writes n packed colours to rgba, one for each pair u[i], v[i]. Bilinear results can differ
// slightly from Sample, because weights are cut to 1/256 steps and each blend is rounded to 8
// bits.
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
  // The chunk is a multiple of eight, so only the last group of a span can be short.
  int xs[kChunk], ys[kChunk], fxs[kChunk], fys[kChunk];
  for (int from = 0; from < n; from += kChunk) {
    const int count = std::min(kChunk, n - from);
    // Repeating coordinates are brought into [0, 1) first, so that most
    // samples need no wrapping.
    const bool repeatU = wrapU == TextureWrapMode::Repeat, repeatV = wrapV == TextureWrapMode::Repeat;
    for (int i = 0; i < count; ++i) {
      float uu = u[from + i], vv = v[from + i];
      // u = -0.25 becomes 0.75. Samples near an edge still need wrapping: u = 0 gives x = -0.5 and
      // whole texel -1.
      if (repeatU) uu -= std::floor(uu);
      if (repeatV) vv -= std::floor(vv);
      Split8(uu * fw - 0.5f, xs[i], fxs[i]);
      Split8(vv * fh - 0.5f, ys[i], fys[i]);
    }
    // Groups of eight wholly inside the texture go through the gathers
    // where the processor has them; the rest one by one.
    const bool gathers = HasAvx2();
    for (int group = 0; group < count; group += 8) {
      const int end = std::min(count, group + 8);
      // A short group, or one with any sample at the edge, takes the scalar loop as a whole.
      bool inside = gathers && end - group == 8;
      for (int k = group; k < end && inside; ++k)
        inside = static_cast<unsigned>(xs[k]) < lastX && static_cast<unsigned>(ys[k]) < lastY;
      if (inside) {
        Bilinear8Avx2(texels, width, xs + group, ys + group, fxs + group, fys + group, rgba + from + group);
        continue;
      }
      for (int i = group; i < end; ++i) {
        int ax = xs[i], ay = ys[i];
        int bx = ax + 1, by = ay + 1;
        if (static_cast<unsigned>(ax) >= lastX) {
          // bx is wrapped before ax is overwritten, since it needs the unwrapped index. With width
          // 4 and Repeat, ax = 3 gives bx = 0.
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
}

Vector4 TextureSampler::Sample(float u, float v) const {
  // Any filter other than Point is sampled bilinearly.
  return filter == FilterMode::Point ? SampleNearest(u, v) : SampleBilinear(u, v);
}

// Copies the size and sampling settings; no texel data is copied here.
Texture::Texture(const Texture& other)
    : Object(other),
      width_(other.width_),
      height_(other.height_),
      wrapU_(other.wrapU_),
      wrapV_(other.wrapV_),
      filter_(other.filter_),
      anisoLevel_(other.anisoLevel_) {}

Vector2 Texture::texelSize() const {
  // An empty texture gives zero instead of a division by zero.
  if (width_ <= 0 || height_ <= 0) return Vector2(0.0f);
  return Vector2(1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
}

TextureSampler Texture::sampler() const {
  TextureSampler s;
  std::span<const Color32> t = texels();
  // Texels are handed over only when their number matches the size exactly, so wrapped indices
  // stay inside the array. The sampler borrows the pointer and must not outlive the storage.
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

// Asks the source on each call rather than keeping its answer; null when no source is set.
const Texture* Texture::CurrentReadPixelsSource() { return gReadPixelsSource ? gReadPixelsSource() : nullptr; }

}  // namespace engine
