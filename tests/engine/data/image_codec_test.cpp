/*
 * Checks the PNG and JPEG codec by round trips and against libpng and libjpeg called directly, so
 * that a mistake made in both EncodePNG and DecodeImage cannot cancel itself out. In memory an
 * ImageData holds RGBA bytes with the bottom row first, while the files store the top row first,
 * so many checks here turn on that flip. Helpers build pictures, reference files and deliberately
 * broken PNGs, which the tests pass through the codec. Failures are judged by the returned value,
 * by the emptied image and by the captured log, which is shared state and must be cleared between
 * attempts whose errors are counted.
 */
#include "engine/data/image_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "fuzz/image_writers.h"

namespace engine {
namespace {

// Log capture must be running before a test body calls the codec, because the tests count error
// messages as well as check results.
class ImageCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetSink(nullptr);
    Log::StartCapture();
  }
};

// A picture whose every pixel differs, with alpha, and whose bottom row
// differs from its top.
ImageData MakePicture(int width, int height, bool smooth = false) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      // The smooth variant is a pair of ramps that survives lossy JPEG coding closely. It needs a
      // width and height of at least 2, since it divides by width - 1 and height - 1.
      if (smooth) {
        p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
        p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
        p[2] = static_cast<uint8_t>(128);
      } else {
        // The casts wrap modulo 256 to give a noisy pattern: x = 7, y = 0 gives 259, stored as 3.
        p[0] = static_cast<uint8_t>(x * 37 + y * 11);
        p[1] = static_cast<uint8_t>(y * 53 + 7);
        p[2] = static_cast<uint8_t>((x ^ y) * 29);
      }
      // Alpha falls by 3 per row, so it also tells rows apart. It stays above zero for the sizes
      // used here: row 63 of a 64-row picture gets 66.
      p[3] = static_cast<uint8_t>(255 - y * 3);
    }
  return image;
}

// The rows of a PNG as libpng's simplified reader sees them: top row first.
std::vector<uint8_t> ReferencePngRgbaTopFirst(const std::vector<uint8_t>& png, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The checks in this helper are EXPECT, not ASSERT, because ASSERT returns without a value and
  // so only compiles in a function returning void.
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // The format has to be set between the two read calls: it asks libpng to convert to 8-bit RGBA,
  // and PNG_IMAGE_SIZE uses it to size the buffer.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

// Writes a PNG with libpng's simplified writer from top-first rows.
std::vector<uint8_t> WriteReferencePng(int width, int height, png_uint_32 format, const void* pixels,
                                       const void* colormap = nullptr, int colormapEntries = 0) {
  std::vector<uint8_t> out = fixtures::LibpngFile(width, height, format, pixels, colormap, colormapEntries);
  EXPECT_FALSE(out.empty()) << "libpng refused to write the reference file";
  return out;
}

// An interlaced 8-bit RGB PNG written with libpng's full API, top-first rows.
std::vector<uint8_t> WriteInterlacedRgbPng(int width, int height, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        // libpng hands back the pointer registered with png_set_write_fn, here the output vector,
        // and each call appends its piece of the file.
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(height);
  // The row pointers refer straight into rgb, so it must outlive png_write_png. The const_cast is
  // needed because libpng takes mutable row pointers, though writing only reads them.
  for (int y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(&rgb[static_cast<size_t>(y) * width * 3]);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The top row of a JPEG as libjpeg decodes it, as RGB.
std::vector<uint8_t> ReferenceJpegTopRow(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  // This must come after jpeg_read_header, which sets a default output space, and before
  // jpeg_start_decompress, which fixes the output layout.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<uint8_t> row(static_cast<size_t>(cinfo.output_width) * 3);
  JSAMPROW rowPointer = row.data();
  jpeg_read_scanlines(&cinfo, &rowPointer, 1);
  // Only one scanline was read, and jpeg_finish_decompress would raise an error while rows remain,
  // so the decode is aborted instead.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return row;
}

// Here y counts from the bottom, as in ImageData. In a picture 16 wide, (3, 7) starts at byte (7 *
// 16 + 3) * 4 = 460. The pointer is valid only until rgba is resized.
const uint8_t* Pixel(const ImageData& image, int x, int y) {
  return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

// Demands exactly one error, so a failure reported twice is caught as well as a silent one. The
// text may match any part of the message.
void ExpectOneError(std::string_view text) {
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 1);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, text)) << "missing: " << text;
}

TEST_F(ImageCodecTest, PngRoundTripKeepsEveryPixelAndStoresTheTopRowFirst) {
  const ImageData picture = MakePicture(7, 5);
  const std::vector<uint8_t> png = EncodePNG(picture);
  ASSERT_FALSE(png.empty());

  ImageData decoded;
  ASSERT_TRUE(DecodeImage(png, decoded, "picture.png"));
  EXPECT_EQ(decoded.width, 7);
  EXPECT_EQ(decoded.height, 5);
  EXPECT_EQ(decoded.rgba, picture.rgba);

  // An independent reader sees our last row (the top) first.
  int width = 0, height = 0;
  const std::vector<uint8_t> topFirst = ReferencePngRgbaTopFirst(png, width, height);
  ASSERT_EQ(width, 7);
  ASSERT_EQ(height, 5);
  // Row y counted from the bottom is row 4 - y in the file, so our row 0 is compared with the
  // reader's row 4. The round trip above would still pass if encoder and decoder both forgot to
  // flip.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(topFirst[(static_cast<size_t>(4 - y) * 7 + x) * 4 + c], Pixel(picture, x, y)[c]);
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(ImageCodecTest, PngFormatsAreConvertedToRgba8WithTheBottomRowFirst) {
  // Each reference file is 2 x 2; `top` is the first row in the file.
  struct Case {
    const char* name;
    std::vector<uint8_t> png;
    std::vector<uint8_t> expectedBottomFirst;
  };
  const uint8_t grey[] = {10, 20, 200, 250};  // top: 10 20, bottom: 200 250
  const uint8_t greyAlpha[] = {10, 100, 20, 110, 200, 120, 250, 130};
  const uint8_t paletteColours[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};  // red, half-clear green, clear blue
  // The top row is red, green and the bottom row blue, red. The expected bytes keep the blue of
  // the fully clear pixel, so colour must not be zeroed where alpha is 0.
  const uint8_t paletteIndices[] = {0, 1, 2, 0};
  // Multiplying by 257 repeats a byte in both halves of the 16-bit sample: 257 * 200 = 51400 =
  // 0xC8C8. The expected result is the plain byte 200, with no gamma curve applied.
  const uint16_t grey16[] = {257 * 10, 257 * 20, 257 * 200, 257 * 250};
  // There are 135 bytes, and steps of 7 do not repeat within 256, so every byte differs and a
  // misplaced pixel shows.
  std::vector<uint8_t> interlacedRgb(5 * 9 * 3);
  for (size_t i = 0; i < interlacedRgb.size(); ++i) interlacedRgb[i] = static_cast<uint8_t>(i * 7);

  std::vector<Case> cases = {
      {"grey", WriteReferencePng(2, 2, PNG_FORMAT_GRAY, grey),
       {200, 200, 200, 255, 250, 250, 250, 255, 10, 10, 10, 255, 20, 20, 20, 255}},
      {"grey+alpha", WriteReferencePng(2, 2, PNG_FORMAT_GA, greyAlpha),
       {200, 200, 200, 120, 250, 250, 250, 130, 10, 10, 10, 100, 20, 20, 20, 110}},
      {"palette", WriteReferencePng(2, 2, PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, paletteIndices, paletteColours, 3),
       {0, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 128}},
      {"16-bit grey", WriteReferencePng(2, 2, PNG_FORMAT_LINEAR_Y, grey16),
       {200, 200, 200, 255, 250, 250, 250, 255, 10, 10, 10, 255, 20, 20, 20, 255}},
  };
  {
    // Five columns is the smallest width at which Adam7's second pass holds any pixels, so this
    // image uses all seven passes.
    Case interlaced{"interlaced", WriteInterlacedRgbPng(5, 9, interlacedRgb), {}};
    // Walking the file's rows from 8 down to 0 builds the expected bytes bottom row first, with
    // alpha filled in as 255.
    for (int y = 8; y >= 0; --y)
      for (int x = 0; x < 5; ++x) {
        const uint8_t* p = &interlacedRgb[(static_cast<size_t>(y) * 5 + x) * 3];
        interlaced.expectedBottomFirst.insert(interlaced.expectedBottomFirst.end(), {p[0], p[1], p[2], 255});
      }
    cases.push_back(std::move(interlaced));
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData decoded;
    ASSERT_TRUE(DecodeImage(c.png, decoded, c.name));
    EXPECT_EQ(decoded.rgba, c.expectedBottomFirst);
  }
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(ImageCodecTest, JpegRoundTripStaysCloseAndStoresTheTopRowFirst) {
  const ImageData picture = MakePicture(32, 24, true);
  const std::vector<uint8_t> jpeg = EncodeJPG(picture, 95);
  ASSERT_FALSE(jpeg.empty());

  ImageData decoded;
  ASSERT_TRUE(DecodeImage(jpeg, decoded, "picture.jpg"));
  ASSERT_EQ(decoded.width, 32);
  ASSERT_EQ(decoded.height, 24);
  int worst = 0;
  for (size_t i = 0; i < decoded.rgba.size(); ++i) {
    // The source alpha drops to 186 by row 23, so a constant 255 shows that it was not carried
    // through the JPEG.
    if (i % 4 == 3) {
      ASSERT_EQ(decoded.rgba[i], 255) << "alpha is dropped";
      continue;
    }
    worst = std::max(worst, std::abs(decoded.rgba[i] - picture.rgba[i]));
  }
  EXPECT_LE(worst, 8);

  // The picture's green rises with the row index, so the file's first row
  // (its top) must be the greenest.
  const std::vector<uint8_t> top = ReferenceJpegTopRow(jpeg);
  // Index 1 is the green of the first pixel. Row 23 has green 23 * 255 / 23 = 255, while a file
  // written without the flip would start near 0.
  EXPECT_NEAR(top[1], 255, 8);
}

TEST_F(ImageCodecTest, JpegQualityIsClampedToOneToHundred) {
  const ImageData picture = MakePicture(16, 16, true);
  EXPECT_EQ(EncodeJPG(picture, -5), EncodeJPG(picture, 1));
  EXPECT_EQ(EncodeJPG(picture, 1000), EncodeJPG(picture, 100));
  // Without this check, an encoder that ignored quality altogether would satisfy the two
  // equalities above.
  EXPECT_LT(EncodeJPG(picture, 1).size(), EncodeJPG(picture, 100).size());
}

TEST_F(ImageCodecTest, JpegGreyAndAdobeCmykDecodeToRgba) {
  std::vector<uint8_t> grey(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) grey[y * 16 + x] = static_cast<uint8_t>(y < 4 ? 40 : 220);  // top dark
  // The same image receives both decodes, so the second must replace the 16 x 8 result with a 16 x
  // 16 one.
  ImageData decoded;
  ASSERT_TRUE(DecodeImage(fixtures::LibjpegFile(16, 8, 1, JCS_GRAYSCALE, grey, 95), decoded, "grey.jpg"));
  EXPECT_NEAR(Pixel(decoded, 3, 0)[0], 220, 6);  // bottom row
  EXPECT_NEAR(Pixel(decoded, 3, 7)[2], 40, 6);   // top row
  EXPECT_EQ(Pixel(decoded, 3, 7)[3], 255);

  // Adobe-style CMYK stores ink inverted: pure red is C=255 M=0 Y=0 K=255.
  std::vector<uint8_t> cmyk;
  // With inverted ink, red is C * K / 255 = 255 and green and blue are 0. Read as plain ink, K =
  // 255 would turn the picture black.
  for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  ASSERT_TRUE(DecodeImage(fixtures::LibjpegFile(16, 16, 4, JCS_CMYK, cmyk, 95), decoded, "cmyk.jpg"));
  EXPECT_NEAR(Pixel(decoded, 5, 5)[0], 255, 6);
  EXPECT_NEAR(Pixel(decoded, 5, 5)[1], 0, 6);
  EXPECT_NEAR(Pixel(decoded, 5, 5)[2], 0, 6);
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(ImageCodecTest, TruncatedFilesFailWithOneErrorNamingTheFile) {
  const ImageData picture = MakePicture(64, 64);
  const std::vector<uint8_t> png = EncodePNG(picture);
  const std::vector<uint8_t> jpeg = EncodeJPG(picture, 90);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    std::vector<size_t> cuts;
    const char* problem;
  };
  // The PNG cuts leave the signature alone (8), stop inside IHDR (20), right after it (33) and
  // after the next chunk's length and type (41). Cutting 12 bytes drops just the IEND chunk, and
  // cutting 2 from the JPEG drops just its end marker, so a file with all its pixel data must
  // still be refused.
  const Case cases[] = {
      {"cut.png", &png, {8, 20, 33, 41, png.size() / 2, png.size() - 12, png.size() - 1}, "cut.png: truncated PNG data"},
      {"cut.jpg", &jpeg, {3, 10, 100, jpeg.size() / 2, jpeg.size() - 2, jpeg.size() - 1}, "cut.jpg: truncated JPEG data"},
  };
  for (const Case& c : cases)
    for (size_t cut : c.cuts) {
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
      // ExpectOneError counts everything captured, so errors from the previous cut must go first.
      Log::ClearCaptured();
      ImageData decoded;
      EXPECT_FALSE(DecodeImage(std::span(c.bytes->data(), cut), decoded, c.name));
      EXPECT_EQ(decoded.width, 0);
      EXPECT_TRUE(decoded.rgba.empty());
      ExpectOneError(c.problem);
    }
}

// Builds one PNG chunk: big-endian length, four-character type, data, checksum. The length counts
// only the data (13 becomes 0, 0, 0, 13), whereas the checksum covers type and data.
std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  const uint32_t length = static_cast<uint32_t>(data.size());
  out.insert(out.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  return out;
}

// A PNG whose header promises an image of the given size, with only a few
// bytes of pixel data.
std::vector<uint8_t> PngPromising(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // After the two big-endian sizes come bit depth 8, colour type 6 (RGBA), and zero for
  // compression, filter and interlace.
  const std::vector<uint8_t> ihdr = {uint8_t(width >> 24),  uint8_t(width >> 16),  uint8_t(width >> 8),  uint8_t(width),
                                     uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                     8, 6, 0, 0, 0};
  for (const auto& chunk : {Chunk("IHDR", ihdr), Chunk("IDAT", {0x78, 0x9C, 0x03, 0x00}), Chunk("IEND", {})})
    out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

TEST_F(ImageCodecTest, DamagedOrAbsurdFilesAreRefusedBeforeDecoding) {
  std::vector<uint8_t> badCrc = EncodePNG(MakePicture(4, 4));
  // The signature takes 8 bytes, then IHDR's length 4, type 4 and data 13, so its checksum starts
  // at byte 29.
  badCrc[29] ^= 0xFF;  // inside the IHDR checksum
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  };
  // The three PngPromising files differ only in their stated size. 20000 x 4 is refused for its
  // width despite having just 80,000 pixels, 16384 x 16384 would need 1 GiB of RGBA, and 4096 x
  // 4096 (64 MiB) is accepted as a size and fails for lack of pixel data.
  const Case cases[] = {
      {"empty.png", {}, "empty.png: empty image data"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "text.png: not a PNG or JPEG image"},
      {"crc.png", badCrc, "crc.png: bad PNG data"},
      {"wide.png", PngPromising(20000, 4), "wide.png: bad PNG data"},
      {"huge.png", PngPromising(16384, 16384), "outside the accepted range"},
      {"hollow.png", PngPromising(4096, 4096), "hollow.png: truncated PNG data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::ClearCaptured();
    ImageData decoded;
    EXPECT_FALSE(DecodeImage(c.bytes, decoded, c.name));
    EXPECT_TRUE(decoded.rgba.empty());
    ExpectOneError(c.problem);
  }
}

TEST_F(ImageCodecTest, InconsistentImagesAreNotEncoded) {
  ImageData wrong = MakePicture(4, 4);
  // Leaves 63 bytes where 4 x 4 RGBA needs 64.
  wrong.rgba.pop_back();
  EXPECT_TRUE(EncodePNG(wrong).empty());
  ExpectOneError("EncodePNG");
  Log::ClearCaptured();
  // A default image with no pixels is refused in the same way as one whose size and data disagree.
  EXPECT_TRUE(EncodeJPG(ImageData{}, 90).empty());
  ExpectOneError("EncodeJPG");
}

}  // namespace
}  // namespace engine
