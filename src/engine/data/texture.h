// Texture: the base of every image a material can sample (plain textures and
// render textures): its size, wrap and filter modes, and its RGBA8 texels
// with row 0 at the bottom. TextureSampler is the fast read path the
// rasterizer and the shaders use.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

// Reads RGBA8 texels (row 0 at the bottom) with wrapping and filtering. It
// points into the texture's memory: valid until the texture changes size.
struct TextureSampler {
  const Color32* texels = nullptr;
  int width = 0;
  int height = 0;
  TextureWrapMode wrapU = TextureWrapMode::Repeat;
  TextureWrapMode wrapV = TextureWrapMode::Repeat;
  FilterMode filter = FilterMode::Bilinear;

  bool valid() const { return texels != nullptr && width > 0 && height > 0; }
  // The texel at integer coordinates after wrapping, as 0..1 floats.
  Vector4 Fetch(int x, int y) const;
  // Bilinear (or nearest with Point filtering) at texture coordinates, texel
  // centres at ((x + 0.5) / width, (y + 0.5) / height). Non-finite
  // coordinates read as 0. An invalid sampler gives opaque white.
  Vector4 Sample(float u, float v) const;
  Vector4 SampleBilinear(float u, float v) const;
  Vector4 SampleNearest(float u, float v) const;
  // Samples n coordinates at once, filtered as Sample does but with integer
  // weights (1/256 steps) on the packed texels, into 0..255 channels
  // (opaque white when invalid).
  void SampleSpan(const float* u, const float* v, int n, std::uint32_t* rgba) const;
};

// Maps an integer coordinate into [0, size) by the wrap mode.
int WrapTexelCoordinate(int i, int size, TextureWrapMode mode);

class Texture : public Object {
 public:
  const char* TypeName() const override { return "Texture"; }

  int width() const { return width_; }
  int height() const { return height_; }
  // 1 / size, or zero for an empty texture.
  Vector2 texelSize() const;

  TextureWrapMode wrapMode() const { return wrapU_; }
  void set_wrapMode(TextureWrapMode mode) { wrapU_ = wrapV_ = mode; }
  TextureWrapMode wrapModeU() const { return wrapU_; }
  void set_wrapModeU(TextureWrapMode mode) { wrapU_ = mode; }
  TextureWrapMode wrapModeV() const { return wrapV_; }
  void set_wrapModeV(TextureWrapMode mode) { wrapV_ = mode; }
  FilterMode filterMode() const { return filter_; }
  void set_filterMode(FilterMode mode) { filter_ = mode; }
  // Kept for content that sets it; the CPU sampler does not use it.
  int anisoLevel() const { return anisoLevel_; }
  void set_anisoLevel(int level) { anisoLevel_ = level; }

  // RGBA8 texels, width * height of them, row 0 at the bottom; empty when
  // the texture holds none.
  virtual std::span<const Color32> texels() const = 0;
  TextureSampler sampler() const;

  // Rises whenever the texels change (or are applied).
  std::uint64_t updateCount() const { return updateCount_; }

  // What Texture2D::ReadPixels reads: the render library installs a function
  // that answers the active render target (or the screen). Null when no
  // render layer is present.
  using ReadPixelsSource = const Texture* (*)();
  static void SetReadPixelsSource(ReadPixelsSource source);
  static const Texture* CurrentReadPixelsSource();

 protected:
  Texture() = default;
  explicit Texture(std::string name) : Object(std::move(name)) {}
  Texture(const Texture& other);
  void Touch() { ++updateCount_; }

  int width_ = 0;
  int height_ = 0;

 private:
  TextureWrapMode wrapU_ = TextureWrapMode::Repeat;
  TextureWrapMode wrapV_ = TextureWrapMode::Repeat;
  FilterMode filter_ = FilterMode::Bilinear;
  int anisoLevel_ = 1;
  std::uint64_t updateCount_ = 0;
};

}  // namespace engine
