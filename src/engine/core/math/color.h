// Colours: Color holds float channels (usually 0..1, HDR above), Color32 holds
// bytes. Both convert to each other and Color to and from Vector4.
#pragma once

#include <cstdint>

#include "engine/core/math/vector.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

  constexpr Vector4 ToVector4() const { return Vector4(r, g, b, a); }
  constexpr explicit operator Vector4() const { return ToVector4(); }

  static constexpr Color white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
  static constexpr Color black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
  static constexpr Color red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
  static constexpr Color green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
  static constexpr Color blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
  // A warm yellow (235/255 green, 4/255 blue), as game content expects of the name.
  static constexpr Color yellow() { return Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f); }
  static constexpr Color cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
  static constexpr Color magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
  static constexpr Color gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

  // Channel by index: 0 r, 1 g, 2 b, 3 a. A bad index logs an error and reads r.
  float& operator[](int index);
  float operator[](int index) const;

  // Perceived brightness (0.299 r + 0.587 g + 0.114 b).
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const;
  // The colour with r, g and b taken from sRGB to linear, or back; alpha unchanged.
  Color linear() const;
  Color gamma() const;

  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to [0, 1]
  static Color LerpUnclamped(const Color& a, const Color& b, float t);

  // h, s and v in [0, 1] (h wraps). Without hdr the channels are clamped to [0, 1].
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);

  Color& operator+=(const Color& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
  }
  Color& operator-=(const Color& o) {
    r -= o.r;
    g -= o.g;
    b -= o.b;
    a -= o.a;
    return *this;
  }
  Color& operator*=(const Color& o) {
    r *= o.r;
    g *= o.g;
    b *= o.b;
    a *= o.a;
    return *this;
  }
  Color& operator*=(float s) {
    r *= s;
    g *= s;
    b *= s;
    a *= s;
    return *this;
  }
  Color& operator/=(float s) {
    r /= s;
    g /= s;
    b /= s;
    a /= s;
    return *this;
  }
};

constexpr Color operator+(const Color& x, const Color& y) {
  return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
constexpr Color operator-(const Color& x, const Color& y) {
  return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
constexpr Color operator*(const Color& x, const Color& y) {
  return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
constexpr Color operator*(const Color& c, float s) {
  return Color(c.r * s, c.g * s, c.b * s, c.a * s);
}
constexpr Color operator*(float s, const Color& c) { return c * s; }
constexpr Color operator/(const Color& c, float s) {
  return Color(c.r / s, c.g / s, c.b / s, c.a / s);
}
// Equal when the channels differ by a negligible amount (squared distance below 1e-10).
bool operator==(const Color& x, const Color& y);
inline bool operator!=(const Color& x, const Color& y) { return !(x == y); }

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Each channel clamped to [0, 1], times 255, rounded to nearest (halves to even).
  explicit Color32(const Color& c);

  Color ToColor() const { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
  explicit operator Color() const { return ToColor(); }

  // Per channel a + (b - a) * t, truncated; t clamped to [0, 1].
  static Color32 Lerp(const Color32& a, const Color32& b, float t);
  static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace engine
