/*
 * Keeps a texture's texels in one vector, row after row from the bottom, and guards the ways into
 * it. Pixel reads, pixel writes and encoding first test readability, then bounds or emptiness, and
 * report a refusal under the texture's name or instance id. Pixel and block writes and ReadPixels
 * pass each colour through Stored, which applies the format's alpha rule, while image loading and
 * encoding copy the bytes whole. Pixel writes leave the update count alone, so a caller ends a
 * batch with Apply; allocation and image loading raise the count themselves.
 */
#include "engine/data/texture2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/image_codec.h"

namespace engine {
namespace {

// LoadImage and ToImage memcpy between Color32 arrays and plain RGBA bytes, which works only while
// the struct has no padding.
static_assert(sizeof(Color32) == 4, "Color32 must be four packed bytes");

bool SizeAcceptable(int width, int height, std::string& problem) {
  if (width <= 0 || height <= 0) {
    problem = "size " + std::to_string(width) + "x" + std::to_string(height) + " has no pixels";
    return false;
  }
  // The product is taken in 64 bits because two valid ints can overflow one: 50000 x 50000 is
  // 2,500,000,000, above the int maximum.
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<int64_t>(width) * height > kMaxImagePixels) {
    problem = "size " + std::to_string(width) + "x" + std::to_string(height) + " is too large";
    return false;
  }
  return true;
}

Texture2D* SharedSolid(Ref<Texture2D>& slot, const char* name, Color32 color) {
  if (slot) return slot.get();
  Texture2D* t = World::Get().CreateAsset<Texture2D>(4, 4);
  t->set_name(name);
  // The count must equal the 4 x 4 size given above, or SetPixels32 refuses the array and the
  // texture stays transparent black.
  std::vector<Color32> pixels(16, color);
  t->SetPixels32(pixels);
  t->Apply(false, false);
  slot = t;
  return t;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool /*mipChain*/, bool /*linear*/)
    : format_(format) {
  Allocate(width, height);
}

Texture2D::Texture2D(const Texture2D& other)
    : Texture(other), format_(other.format_), readable_(other.readable_), pixels_(other.pixels_) {}

std::string Texture2D::Describe() const {
  if (name().empty()) return "Texture2D #" + std::to_string(GetInstanceID());
  return "Texture2D '" + name() + "'";
}

// Sets size and texels together, so that pixels_ holds width_ * height_ entries on success and
// both sizes are 0 with no texels on failure. Index arithmetic elsewhere depends on that match.
// The old contents are lost either way, and the count rises in both cases because the texels
// changed.
bool Texture2D::Allocate(int width, int height) {
  std::string problem;
  if (!SizeAcceptable(width, height, problem)) {
    Debug::LogError(Describe() + ": " + problem);
    width_ = height_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    Touch();
    return false;
  }
  width_ = width;
  height_ = height;
  // The fill goes through Stored, so format_ must already be set: an RGB24 texture starts as
  // opaque black, the other formats as transparent black.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 Stored(Color32(0, 0, 0, 0)));
  Touch();
  return true;
}

Color32 Texture2D::Stored(const Color32& c) const {
  if (format_ == TextureFormat::RGB24) return Color32(c.r, c.g, c.b, 255);
  return c;
}

bool Texture2D::CheckReadable(const char* what) const {
  if (readable_) return true;
  Debug::LogError(Describe() + ": " + what + " refused, the texture is not readable");
  return false;
}

bool Texture2D::CheckBlock(int x, int y, int w, int h, const char* what) const {
  // Sums are widened so that a huge x plus w cannot wrap around and pass. A block of zero width or
  // height is accepted, even at x == width_, which lets the whole-texture calls succeed quietly on
  // an empty texture.
  if (x < 0 || y < 0 || w < 0 || h < 0 || static_cast<int64_t>(x) + w > width_ ||
      static_cast<int64_t>(y) + h > height_) {
    Debug::LogError(Describe() + ": " + what + " block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                    std::to_string(w) + "x" + std::to_string(h) + ") leaves the " + std::to_string(width_) + "x" +
                    std::to_string(height_) + " texture");
    return false;
  }
  return true;
}

Color Texture2D::GetPixel(int x, int y) const {
  // The empty test has to come before wrapping, since a size of 0 leaves no coordinate to wrap
  // into.
  if (!CheckReadable("GetPixel") || pixels_.empty()) return Color(0.0f, 0.0f, 0.0f, 0.0f);
  int tx = WrapTexelCoordinate(x, width_, wrapModeU());
  int ty = WrapTexelCoordinate(y, height_, wrapModeV());
  // With width 4 and Repeat, (5, 1) wraps to (1, 1) and reads index 1 * 4 + 1 = 5; with Clamp it
  // becomes (3, 1), index 7.
  return pixels_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(tx)]
      .ToColor();
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (!CheckReadable("SetPixel") || pixels_.empty()) return;
  int tx = WrapTexelCoordinate(x, width_, wrapModeU());
  int ty = WrapTexelCoordinate(y, height_, wrapModeV());
  pixels_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(tx)] =
      Stored(Color32(color));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!CheckReadable("GetPixelBilinear") || pixels_.empty()) return Color(0.0f, 0.0f, 0.0f, 0.0f);
  // The sampler is a local copy of the settings, so forcing its filter leaves the texture's own
  // filter mode unchanged.
  TextureSampler s = sampler();
  s.filter = FilterMode::Bilinear;
  return Color(s.SampleBilinear(u, v));
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
  std::vector<Color> out;
  if (!CheckReadable("GetPixels") || !CheckBlock(x, y, blockWidth, blockHeight, "GetPixels")) return out;
  out.reserve(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight));
  for (int row = 0; row < blockHeight; ++row)
    for (int col = 0; col < blockWidth; ++col)
      out.push_back(pixels_[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x + col)]
                        .ToColor());
  return out;
}

bool Texture2D::SetPixels(std::span<const Color> colors) { return SetPixels(0, 0, width_, height_, colors); }

template <class C>
bool Texture2D::WriteBlock(const char* what, int x, int y, int blockWidth, int blockHeight,
                           std::span<const C> colors) {
  // All checks finish before the first texel is written, so a refused call never leaves a
  // half-written block.
  if (!CheckReadable(what) || !CheckBlock(x, y, blockWidth, blockHeight, what)) return false;
  std::size_t expected = static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight);
  if (colors.size() != expected) {
    Debug::LogError(Describe() + ": " + what + " got " + std::to_string(colors.size()) + " colours for " +
                    std::to_string(expected) + " pixels");
    return false;
  }
  // Colours are consumed row by row from the block's lower left: in a block 2 wide, colour 3 lands
  // at (x + 1, y + 1).
  std::size_t i = 0;
  for (int row = 0; row < blockHeight; ++row)
    for (int col = 0; col < blockWidth; ++col)
      pixels_[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) +
              static_cast<std::size_t>(x + col)] = Stored(Color32(colors[i++]));
  return true;
}

bool Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors) {
  return WriteBlock("SetPixels", x, y, blockWidth, blockHeight, colors);
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (!CheckReadable("GetPixels32")) return {};
  return pixels_;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) { return SetPixels32(0, 0, width_, height_, colors); }

bool Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> colors) {
  return WriteBlock("SetPixels32", x, y, blockWidth, blockHeight, colors);
}

// The span points into pixels_, so Reinitialize or LoadImage invalidates it. Writes through it
// bypass Stored, which leaves the caller to keep alpha at 255 for RGB24.
std::span<Color32> Texture2D::GetRawPixels() {
  if (!CheckReadable("GetRawPixels")) return {};
  return pixels_;
}

// No texels are copied here: earlier writes are already in pixels_, and raising the count is what
// announces them. Of the calls here, only LoadImage can make the texture readable again.
void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  if (makeNoLongerReadable) readable_ = false;
  Touch();
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, true); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool /*mipChain*/) {
  if (!CheckReadable("Reinitialize")) return false;
  format_ = format;
  return Allocate(width, height);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable) {
  ImageData image;
  // Decoding into a local image first means a failure returns before any member has changed.
  if (!DecodeImage(bytes, image, Describe())) return false;
  // A JPEG stream starts with the bytes FF D8. The length test comes first so that short input is
  // not read past its end.
  bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
  format_ = jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  width_ = image.width;
  height_ = image.height;
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  std::memcpy(pixels_.data(), image.rgba.data(), pixels_.size() * sizeof(Color32));
  readable_ = !markNonReadable;
  Touch();
  return true;
}

bool Texture2D::ToImage(const char* what, ImageData* image) const {
  if (!CheckReadable(what)) return false;
  if (pixels_.empty()) {
    Debug::LogError(Describe() + ": " + what + " of an empty texture");
    return false;
  }
  image->width = width_;
  image->height = height_;
  // Four bytes per texel, in the same row order as pixels_, with no flip.
  image->rgba.resize(pixels_.size() * 4);
  std::memcpy(image->rgba.data(), pixels_.data(), image->rgba.size());
  return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  ImageData image;
  if (!ToImage("EncodeToPNG", &image)) return {};
  return EncodePNG(image);
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
  ImageData image;
  if (!ToImage("EncodeToJPG", &image)) return {};
  return EncodeJPG(image, quality);
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool /*recalculateMipMaps*/) {
  if (!CheckReadable("ReadPixels")) return false;
  const Texture* from = CurrentReadPixelsSource();
  if (!from) {
    Debug::LogError(Describe() + ": ReadPixels has no render target to read");
    return false;
  }
  std::span<const Color32> src = from->texels();
  const int sw = from->width();
  const int sh = from->height();
  // This must precede toInt, because clamping does not remove a NaN and converting one to int is
  // undefined.
  if (!std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.width) ||
      !std::isfinite(source.height)) {
    Debug::LogError(Describe() + ": ReadPixels rectangle is not finite");
    return false;
  }
  // Rounds halves upward, so 2.5 gives 3 and -1.5 gives -1. The clamp keeps the float within int
  // range, and leaves sums such as sx + w at 200 million or less.
  auto toInt = [](float v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5f), -1.0e8f, 1.0e8f));
  };
  int sx = toInt(source.x), sy = toInt(source.y);
  int w = toInt(source.width), h = toInt(source.height);
  if (w <= 0 || h <= 0) return true;
  bool inside = sx >= 0 && sy >= 0 && static_cast<int64_t>(sx) + w <= sw && static_cast<int64_t>(sy) + h <= sh &&
                destX >= 0 && destY >= 0 && static_cast<int64_t>(destX) + w <= width_ &&
                static_cast<int64_t>(destY) + h <= height_;
  if (!inside)
    Debug::LogError(Describe() + ": ReadPixels rectangle (" + std::to_string(sx) + ", " + std::to_string(sy) + ", " +
                    std::to_string(w) + "x" + std::to_string(h) + ") to (" + std::to_string(destX) + ", " +
                    std::to_string(destY) + ") leaves the source (" + std::to_string(sw) + "x" +
                    std::to_string(sh) + ") or this texture (" + std::to_string(width_) + "x" +
                    std::to_string(height_) + "); only the overlap is read");
  // Guards the source index below: a source that reports a size but holds no matching texels is
  // not read.
  if (src.size() != static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh)) return false;
  for (int row = 0; row < h; ++row) {
    int ys = sy + row, yd = destY + row;
    if (ys < 0 || ys >= sh || yd < 0 || yd >= height_) continue;
    for (int col = 0; col < w; ++col) {
      int xs = sx + col, xd = destX + col;
      // Skipped texels keep their old value and the rest are not shifted. Reading 4 columns from
      // source x -2 to destX 0 skips two, then puts source columns 0 and 1 at 2 and 3.
      if (xs < 0 || xs >= sw || xd < 0 || xd >= width_) continue;
      pixels_[static_cast<std::size_t>(yd) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(xd)] =
          Stored(src[static_cast<std::size_t>(ys) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(xs)]);
    }
  }
  return true;
}

Texture2D* Texture2D::whiteTexture() {
  static Ref<Texture2D> slot;
  return SharedSolid(slot, "white", Color32(255, 255, 255, 255));
}

Texture2D* Texture2D::blackTexture() {
  static Ref<Texture2D> slot;
  // Alpha is 255, so this is opaque black, unlike the transparent fill of a new RGBA32 texture.
  return SharedSolid(slot, "black", Color32(0, 0, 0, 255));
}

}  // namespace engine
