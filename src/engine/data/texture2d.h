// Texture2D: an RGBA8 image held on the CPU, row 0 at the bottom, that game
// code reads and writes by pixel or by block, samples bilinearly, resizes,
// decodes from PNG or JPEG and encodes back, and fills from the active render
// target with ReadPixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math/rect.h"
#include "engine/data/texture.h"

namespace engine {

struct ImageData;

// The layout a texture was asked for. Texels are always stored as RGBA8;
// RGB24 keeps alpha at 255.
enum class TextureFormat { RGBA32, ARGB32, BGRA32, RGB24 };

class Texture2D : public Texture {
 public:
  static constexpr const char* kTypeName = "Texture2D";
  const char* TypeName() const override { return kTypeName; }

  // A size of 0 (or a negative or too large size) logs an error and gives an
  // empty texture that reads as transparent black and draws as white.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
            bool linear = false);
  Texture2D(const Texture2D& other);

  TextureFormat format() const { return format_; }
  // The CPU texture has one level.
  int mipmapCount() const { return 1; }
  // False after Apply(..., true) or LoadImage(..., true): pixel reads and
  // writes are refused with an error; drawing still works.
  bool isReadable() const { return readable_; }

  // Out-of-range coordinates wrap or clamp by the wrap mode.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  Color GetPixelBilinear(float u, float v) const;

  // The whole texture, bottom row first, or a block of it. A block that
  // leaves the texture, or an array of the wrong length, logs an error and
  // reads or writes nothing.
  std::vector<Color> GetPixels() const;
  std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
  bool SetPixels(std::span<const Color> colors);
  bool SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);
  std::vector<Color32> GetPixels32() const;
  bool SetPixels32(std::span<const Color32> colors);
  bool SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> colors);

  // Direct access to the texels (for painting in place); call Apply after
  // writing. Empty while not readable.
  std::span<Color32> GetRawPixels();

  // Marks the texels as changed; with makeNoLongerReadable the CPU copy can
  // no longer be read or written by game code.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // New size (and format); the contents are cleared to transparent black.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  bool Resize(int width, int height) { return Reinitialize(width, height); }

  // Replaces size and contents with a decoded PNG or JPEG. On failure logs
  // one error naming the texture and keeps it as it was.
  bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false);
  // Empty (with a logged error) for an empty texture.
  std::vector<std::uint8_t> EncodeToPNG() const;
  std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

  // Copies a rectangle of the active render target (the screen when none is
  // active) into this texture with its lower left corner at (destX, destY).
  // Parts outside either image are left out with a logged error.
  bool ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

  std::span<const Color32> texels() const override { return pixels_; }

  // Shared 4x4 textures in the runtime pool, made on first use.
  static Texture2D* whiteTexture();
  static Texture2D* blackTexture();

 private:
  bool Allocate(int width, int height);
  bool CheckReadable(const char* what) const;
  bool CheckBlock(int x, int y, int w, int h, const char* what) const;
  // Writes `colors` (Color or Color32) into the block after the checks that
  // `what` (the public call) reports under.
  template <class C>
  bool WriteBlock(const char* what, int x, int y, int blockWidth, int blockHeight, std::span<const C> colors);
  Color32 Stored(const Color32& c) const;
  // The texels as an image for the encoders; false (with an error naming
  // `what`) when unreadable or empty.
  bool ToImage(const char* what, ImageData* image) const;
  std::string Describe() const;

  TextureFormat format_ = TextureFormat::RGBA32;
  bool readable_ = true;
  std::vector<Color32> pixels_;
};

}  // namespace engine
