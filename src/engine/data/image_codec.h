// Decodes PNG and JPEG files into RGBA8 pixels (row 0 at the bottom, as
// textures hold them) and encodes RGBA8 pixels back into PNG or JPEG bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// RGBA8 pixels, width * height * 4 bytes, row 0 is the bottom row.
struct ImageData {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Largest accepted side and pixel count; larger headers are refused before
// any pixel memory is allocated.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;  // 64 Mpixels, 256 MiB of RGBA

// Detects PNG or JPEG by signature. PNG grey, grey+alpha, palette, 16-bit and
// transparency-keyed images, and JPEG grey, RGB/YCbCr and CMYK/YCCK images all
// come out as RGBA8 (gamma and colour profiles are ignored). On failure logs
// one error "<sourceName>: <problem>", leaves `out` empty and returns false.
bool DecodeImage(std::span<const uint8_t> bytes, ImageData& out, std::string_view sourceName);

// Encodes an RGBA8 image (8-bit RGBA PNG, default compression). Returns an
// empty vector and logs an error when the image is empty or inconsistent.
std::vector<uint8_t> EncodePNG(const ImageData& image);

// Encodes an RGBA8 image as a baseline YCbCr JPEG; alpha is dropped and
// quality is clamped to 1..100. Returns an empty vector and logs an error when
// the image is empty or inconsistent.
std::vector<uint8_t> EncodeJPG(const ImageData& image, int quality);

}  // namespace engine
