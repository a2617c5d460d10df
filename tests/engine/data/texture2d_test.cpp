/*
 * Exercises a 2D texture's pixel storage, sampling, resizing, image coding and screen reading.
 * Many checks start from a ramp whose red and green encode the column and row, so a wrong index, a
 * flipped image or a bad blend shows up as a wrong number. Refused operations are checked twice:
 * by return value or unchanged state, and by the logged error. The read-pixels hook is static
 * state shared by all textures, so the test that installs it also removes it.
 */
#include "engine/data/texture2d.h"

#include <gtest/gtest.h>

#include "testing/test_world.h"

namespace engine {
namespace {

using testing_support::TestWorld;

class Texture2DTest : public TestWorld {};

// Pixel (x, y) holds (x*10, y*10, 7, 255).
Texture2D MakeRamp(int w, int h) {
  Texture2D t(w, h);
  // The name matters: tests look for 'ramp' in the logged errors.
  t.set_name("ramp");
  std::vector<Color32> px;
  // Rows form the outer loop because SetPixels32 takes row-major data. A side may be at most 26
  // pixels, since x * 10 reaches 250 at x = 25 and the cast wraps beyond that.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.emplace_back(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 7, 255);
  EXPECT_TRUE(t.SetPixels32(px));
  return t;
}

TEST_F(Texture2DTest, PixelsAreRowMajorFromTheBottomAndWrapByMode) {
  Texture2D t = MakeRamp(4, 3);
  EXPECT_EQ(Color32(t.GetPixel(2, 1)), Color32(20, 10, 7, 255));
  EXPECT_EQ(t.GetPixels32()[1 * 4 + 2], Color32(20, 10, 7, 255));
  // On width 4, Mirror continues past the edge as 3, 2, 1, 0, so x = 4 reads column 3. MirrorOnce
  // reflects -2 to 1 but then clamps, so x = 7 gives 3 where Mirror would give 0.
  struct Case {
    TextureWrapMode mode;
    int x;
    int expectX;
  } cases[] = {{TextureWrapMode::Repeat, -1, 3}, {TextureWrapMode::Repeat, 5, 1}, {TextureWrapMode::Clamp, -3, 0},
               {TextureWrapMode::Clamp, 9, 3},   {TextureWrapMode::Mirror, 4, 3},  {TextureWrapMode::Mirror, -1, 0},
               {TextureWrapMode::MirrorOnce, -2, 1}, {TextureWrapMode::MirrorOnce, 7, 3}};
  for (const Case& c : cases) {
    t.set_wrapMode(c.mode);
    EXPECT_EQ(Color32(t.GetPixel(c.x, 0)).r, c.expectX * 10) << static_cast<int>(c.mode) << " x=" << c.x;
  }
  t.set_wrapMode(TextureWrapMode::Clamp);
  t.SetPixel(1, 2, Color(1, 0, 0, 0.5f));
  // Alpha 0.5 is 127.5 in bytes and must round up to 128.
  EXPECT_EQ(t.GetPixels32()[2 * 4 + 1], Color32(255, 0, 0, 128));
  std::vector<Color> block = t.GetPixels(1, 1, 2, 2);
  ASSERT_EQ(block.size(), 4u);
  EXPECT_EQ(Color32(block[2]), Color32(255, 0, 0, 128));  // (1, 2): second row, first column
}

TEST_F(Texture2DTest, BilinearSamplingHitsTexelCentresAndBlendsBetween) {
  Texture2D t = MakeRamp(4, 3);
  t.set_wrapMode(TextureWrapMode::Clamp);
  // Texel i has its centre at (i + 0.5) / size, so this point falls exactly on texel (2, 1) and no
  // neighbour adds to it.
  Color centre = t.GetPixelBilinear((2 + 0.5f) / 4.0f, (1 + 0.5f) / 3.0f);
  EXPECT_NEAR(centre.r * 255.0f, 20.0f, 1e-3f);
  EXPECT_NEAR(centre.g * 255.0f, 10.0f, 1e-3f);
  // u = 0.5 is column position 0.5 * 4 - 0.5 = 1.5, halfway between reds 10 and 20. v = 1/3 is row
  // position 0.5, halfway between greens 0 and 10.
  Color between = t.GetPixelBilinear(2.0f / 4.0f, 1.0f / 3.0f);  // corner of four texels
  EXPECT_NEAR(between.r * 255.0f, 15.0f, 1e-3f);
  EXPECT_NEAR(between.g * 255.0f, 5.0f, 1e-3f);
  Color nan = t.GetPixelBilinear(std::nanf(""), 1e30f);
  EXPECT_FALSE(std::isnan(nan.r));
}

TEST_F(Texture2DTest, BadBlocksAndSizesAreRefusedHarmlessly) {
  Texture2D t = MakeRamp(4, 3);
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(5)));
  EXPECT_TRUE(Logged(LogLevel::Error, "Texture2D 'ramp': SetPixels32 got 5 colours for 12 pixels"));
  // Columns 3 and 4 are asked for, but the last one is 3. The whole block is refused, not clipped.
  EXPECT_TRUE(t.GetPixels(3, 0, 2, 1).empty());
  EXPECT_TRUE(Logged(LogLevel::Error, "leaves the 4x3 texture"));

  Texture2D empty(0, 0);
  EXPECT_TRUE(Logged(LogLevel::Error, "size 0x0 has no pixels"));
  EXPECT_EQ(empty.width(), 0);
  EXPECT_EQ(empty.GetPixel(3, 3), Color(0, 0, 0, 0));
  EXPECT_TRUE(empty.GetPixels().empty());
  EXPECT_EQ(empty.GetPixelBilinear(0.5f, 0.5f), Color(0, 0, 0, 0));
  EXPECT_TRUE(empty.EncodeToPNG().empty());
  // An empty texture has two fallbacks: pixel reads give transparent black, while its sampler
  // gives opaque white.
  EXPECT_FALSE(empty.sampler().valid());
  EXPECT_EQ(empty.sampler().Sample(0.2f, 0.3f), Vector4(1.0f));  // draws as white
  Texture2D huge(100000, 2);
  EXPECT_EQ(huge.width(), 0);

  ASSERT_TRUE(t.Reinitialize(2, 5));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.GetPixels32().size(), 10u);
  EXPECT_FALSE(t.Reinitialize(-1, 5));
}

TEST_F(Texture2DTest, FormatAndReadabilityRules) {
  Texture2D rgb(2, 2, TextureFormat::RGB24);
  rgb.SetPixel(0, 0, Color(1, 0, 0, 0));
  EXPECT_EQ(Color32(rgb.GetPixel(0, 0)), Color32(255, 0, 0, 255));

  Texture2D t = MakeRamp(2, 2);
  // The second argument gives up pixel access: reads come back empty and writes are refused, while
  // texels() still works.
  t.Apply(false, true);
  EXPECT_FALSE(t.isReadable());
  EXPECT_TRUE(t.GetPixels32().empty());
  t.SetPixel(0, 0, Color::white());
  EXPECT_TRUE(Logged(LogLevel::Error, "SetPixel refused, the texture is not readable"));
  EXPECT_EQ(t.texels()[0], Color32(0, 0, 7, 255));  // still there for drawing
}

TEST_F(Texture2DTest, PngAndJpegRoundTripKeepTheBottomRowAtZero) {
  Texture2D t = MakeRamp(5, 4);
  t.SetPixel(0, 0, Color(1, 1, 1, 0.25f));
  std::vector<uint8_t> png = t.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 5);
  EXPECT_EQ(back.height(), 4);
  // PNG is lossless, so every pixel must match exactly. Green grows with the row, so a vertical
  // flip would fail here.
  EXPECT_EQ(back.GetPixels32(), t.GetPixels32());

  std::vector<uint8_t> jpg = t.EncodeToJPG(95);
  ASSERT_FALSE(jpg.empty());
  Texture2D fromJpg(1, 1);
  ASSERT_TRUE(fromJpg.LoadImage(jpg, true));
  EXPECT_EQ(fromJpg.format(), TextureFormat::RGB24);
  EXPECT_FALSE(fromJpg.isReadable());
  // Index 3 * 5 + 4 is pixel (4, 3), whose green is 30; a flipped image would give about 0. The
  // tolerance of 6 allows for JPEG loss.
  EXPECT_NEAR(fromJpg.texels()[3 * 5 + 4].g, 30, 6);  // top right keeps its green

  Texture2D kept = MakeRamp(2, 2);
  std::vector<uint8_t> junk{1, 2, 3, 4, 5};
  EXPECT_FALSE(kept.LoadImage(junk));
  EXPECT_TRUE(Logged(LogLevel::Error, "Texture2D 'ramp'"));
  EXPECT_EQ(kept.width(), 2);
}

TEST_F(Texture2DTest, ReadPixelsWithoutARenderLayerLogs) {
  Texture2D t(4, 4);
  Texture::SetReadPixelsSource(nullptr);
  EXPECT_FALSE(t.ReadPixels(Rect(0, 0, 4, 4), 0, 0));
  EXPECT_TRUE(Logged(LogLevel::Error, "no render target to read"));
  // A source reads through the hook, clipped to both images.
  static Texture2D* source = nullptr;
  Texture2D src = MakeRamp(3, 3);
  source = &src;
  Texture::SetReadPixelsSource([]() -> const Texture* { return source; });
  // Column 3 is the last of the 4-wide target, so only one of the two requested columns fits.
  // Source (1, 1) lands on (3, 0) and (1, 2) on (3, 1), and the call still returns true.
  EXPECT_TRUE(t.ReadPixels(Rect(1, 1, 2, 2), 3, 0));
  EXPECT_TRUE(Logged(LogLevel::Error, "only the overlap is read"));
  EXPECT_EQ(t.GetPixels32()[3], Color32(10, 10, 7, 255));
  EXPECT_EQ(t.GetPixels32()[4 + 3], Color32(10, 20, 7, 255));
  // The hook outlives this test but src does not, so it must be removed before src is destroyed.
  Texture::SetReadPixelsSource(nullptr);
}

}  // namespace
}  // namespace engine
