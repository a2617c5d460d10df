/*
 * Checks colour conversions and arithmetic: HSV to RGB and back, float channels to bytes,
 * operators, interpolation and channel access by index. Known values pin down the edge cases, and
 * round trips confirm that paired conversions undo each other within a small tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/math/color.h"

namespace engine {
namespace {

TEST(ColorHsv, KnownHuesAndRoundTrip) {
  EXPECT_EQ(Color::HSVToRGB(0.0f, 1, 1), Color::red());
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green());
  EXPECT_EQ(Color::HSVToRGB(2.0f / 3.0f, 1, 1), Color::blue());
  EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red());  // hue wraps
  // With zero saturation the hue has no effect and every channel equals the value.
  EXPECT_EQ(Color::HSVToRGB(0.5f, 0, 0.25f), Color(0.25f, 0.25f, 0.25f));
  // The largest channel is v = 2 and the smallest v * (1 - s) = 1. Passing false below cuts the
  // finished channels to 1, giving white; cutting v first would have given (1, 0.5, 0.5).
  EXPECT_EQ(Color::HSVToRGB(0.0f, 0.5f, 2.0f), Color(2.0f, 1.0f, 1.0f));
  EXPECT_EQ(Color::HSVToRGB(0.0f, 0.5f, 2.0f, false), Color(1.0f, 1.0f, 1.0f));

  const Color colors[] = {Color(1, 0, 0),          Color(0.2f, 0.4f, 0.6f), Color(0.9f, 0.1f, 0.5f),
                          Color(0.3f, 0.3f, 0.3f), Color(0, 0, 0),          Color(0.5f, 1, 0.25f),
                          Color(1, 0.92f, 0.016f), Color(0.1f, 0.05f, 0.9f)};
  for (const Color& c : colors) {
    // Starts outside the valid range, so a hue that is left unwritten fails the check below.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c, h, s, v);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
    Color back = Color::HSVToRGB(h, s, v);
    EXPECT_NEAR(back.r, c.r, 1e-5f);
    EXPECT_NEAR(back.g, c.g, 1e-5f);
    EXPECT_NEAR(back.b, c.b, 1e-5f);
  }
}

TEST(Color32Conversion, RoundsHalvesToEvenAndClamps) {
  // Products of these with 255 are exact halves.
  ASSERT_EQ(0.5f * 255.0f, 127.5f);
  // The quotient is not exact in float, so this confirms that the product still lands on the half
  // the rounding case depends on.
  ASSERT_EQ((2.5f / 255.0f) * 255.0f, 2.5f);
  struct Case {
    float in;
    int out;
  };
  // 127.5 goes up to 128 and 2.5 down to 2, both to the even neighbour; rounding halves up would
  // turn 2.5 into 3. 0.75 gives 191.25 and so 191, and inputs outside 0 to 1 end at 0 or 255.
  const Case cases[] = {{0.5f, 128}, {2.5f / 255.0f, 2}, {-0.2f, 0},  {1.7f, 255},
                        {0.2f, 51},  {0.75f, 191},       {1.0f, 255}, {0.0f, 0}};
  for (const Case& c : cases) {
    Color32 b(Color(c.in, 0, 0, 1));
    EXPECT_EQ(b.r, c.out) << c.in;
    EXPECT_EQ(b.a, 255);
  }
  Color32 c32(10, 20, 30, 255);
  EXPECT_EQ(Color32(c32.ToColor()), c32);
  // Byte interpolation drops the fraction: halfway to 255 is 127.5 and gives 127, where the
  // conversion from float gives 128.
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f),
            Color32(127, 50, 5, 127));
  EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 3.0f),
            Color32(255, 100, 10, 255));
}

TEST(ColorArithmetic, OperatorsIndexAndHelpers) {
  Color a(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_EQ(a + a, Color(0.4f, 0.8f, 1.2f, 1.6f));
  EXPECT_EQ(a * Color(0.5f, 0.5f, 2, 1), Color(0.1f, 0.2f, 1.2f, 0.8f));
  EXPECT_EQ(2.0f * a, a / 0.5f);
  // Alpha takes part in the comparison, and a gap of 0.01 is enough to make two colours differ.
  EXPECT_NE(a, Color(0.2f, 0.4f, 0.6f, 0.81f));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2.0f), Color::white());
  EXPECT_EQ(Color::LerpUnclamped(Color::black(), Color::white(), 0.25f),
            Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(Color(), Color::clear());
  EXPECT_FLOAT_EQ(Color(0.2f, 0.9f, 0.4f).maxColorComponent(), 0.9f);
  EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
  EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).linear().gamma().r, 0.5f, 1e-5f);
  EXPECT_EQ(Color(a.ToVector4()), a);
  EXPECT_FLOAT_EQ(a[2], 0.6f);

  Log::StartCapture();
  Log::ClearCaptured();
  // A bad index falls back to the red channel and logs an error, so capture has to be running
  // before this read.
  EXPECT_FLOAT_EQ(a[7], a.r);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "channel index 7"));
  Log::StopCapture();
}

}  // namespace
}  // namespace engine
