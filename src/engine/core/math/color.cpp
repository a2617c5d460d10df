/*
 * Conversions, blending and comparison for float and byte colours. Float blends work on all four
 * channels without limiting the result, while byte blends saturate through LerpByte. In both types
 * Lerp only clamps t and hands over to LerpUnclamped. The HSV pair splits the hue circle into six
 * sectors and leaves alpha out: HSVToRGB returns alpha 1 and RGBToHSV ignores it.
 */
#include "engine/core/math/color.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math/mathf.h"

namespace engine {

namespace {

std::uint8_t ToByte(float channel) {
  // Clamping first keeps the cast within a byte. 0.5 gives 127.5, which rounds to the even 128.
  return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
  float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
  // Unclamped t can leave the byte range; saturate rather than wrap.
  return static_cast<std::uint8_t>(Mathf::Clamp(v, 0.0f, 255.0f));
}

void LogBadIndex(int index) {
  Debug::LogError("Color: channel index " + std::to_string(index) + " is out of range 0..3");
}

}  // namespace

float& Color::operator[](int index) {
  switch (index) {
    case 0:
      return r;
    case 1:
      return g;
    case 2:
      return b;
    case 3:
      return a;
    default:
      LogBadIndex(index);
      // The reference has to name some channel, so a write through a bad index lands in red.
      return r;
  }
}

float Color::operator[](int index) const {
  switch (index) {
    case 0:
      return r;
    case 1:
      return g;
    case 2:
      return b;
    case 3:
      return a;
    default:
      LogBadIndex(index);
      return r;
  }
}

float Color::maxColorComponent() const { return Mathf::Max({r, g, b}); }

Color Color::linear() const {
  return Color(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g),
               Mathf::GammaToLinearSpace(b), a);
}

Color Color::gamma() const {
  return Color(Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g),
               Mathf::LinearToGammaSpace(b), a);
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color c(v, v, v, 1.0f);
  if (s != 0.0f && v != 0.0f) {
    // Subtracting the floor wraps any hue into one turn, negative ones too: -0.25 becomes 0.75.
    // For h = 0.25 with s = v = 1, scaled is 1.5, so sector 1 and f = 0.5 give (0.5, 1, 0).
    float scaled = (h - std::floor(h)) * 6.0f;
    float sector = std::floor(scaled);
    float f = scaled - sector;
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    // A tiny negative hue can round up to a full turn and give sector 6; the modulo takes it back
    // to sector 0.
    switch (static_cast<int>(sector) % 6) {
      case 0:
        c = Color(v, t, p);
        break;
      case 1:
        c = Color(q, v, p);
        break;
      case 2:
        c = Color(p, v, t);
        break;
      case 3:
        c = Color(p, q, v);
        break;
      case 4:
        c = Color(t, p, v);
        break;
      default:
        c = Color(v, p, q);
        break;
    }
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  float max = Mathf::Max({rgb.r, rgb.g, rgb.b});
  float min = Mathf::Min({rgb.r, rgb.g, rgb.b});
  float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue, and returning here also avoids dividing by a zero delta below.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sixths;
  if (max == rgb.r) {
    sixths = (rgb.g - rgb.b) / delta;
  } else if (max == rgb.g) {
    sixths = 2.0f + (rgb.b - rgb.r) / delta;
  } else {
    sixths = 4.0f + (rgb.r - rgb.g) / delta;
  }
  h = sixths / 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 sixths, which wraps to about
  // 0.917. Adding 1 to a tiny negative can round to exactly 1, so the next line brings that back
  // to 0.
  if (h < 0.0f) h += 1.0f;
  if (h >= 1.0f) h -= 1.0f;
}

bool operator==(const Color& x, const Color& y) {
  Color d = x - y;
  // The limit is on the sum over all four channels, a distance of 1e-5. Closeness does not chain:
  // two colours may each equal a third without equaling each other.
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
  return Color32(LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t),
                 LerpByte(a.a, b.a, t));
}

}  // namespace engine
