// An axis-aligned 2D rectangle: position (x, y) of its minimum corner and its
// size. xMin is x and xMax is x + width even for a negative width; setting one
// edge (xMin, yMax, ...) keeps the opposite edge in place.
#pragma once

#include "engine/core/math/vector.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return Rect(); }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
  }

  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  void set_xMin(float v) {
    float right = x + width;
    x = v;
    width = right - v;
  }
  void set_xMax(float v) { width = v - x; }
  void set_yMin(float v) {
    float top = y + height;
    y = v;
    height = top - v;
  }
  void set_yMax(float v) { height = v - y; }

  constexpr Vector2 position() const { return Vector2(x, y); }
  void set_position(const Vector2& p) {
    x = p.x;
    y = p.y;
  }
  constexpr Vector2 size() const { return Vector2(width, height); }
  void set_size(const Vector2& s) {
    width = s.x;
    height = s.y;
  }
  constexpr Vector2 center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
  void set_center(const Vector2& c) {
    x = c.x - width * 0.5f;
    y = c.y - height * 0.5f;
  }
  constexpr Vector2 min() const { return Vector2(xMin(), yMin()); }
  void set_min(const Vector2& m) {
    set_xMin(m.x);
    set_yMin(m.y);
  }
  constexpr Vector2 max() const { return Vector2(xMax(), yMax()); }
  void set_max(const Vector2& m) {
    set_xMax(m.x);
    set_yMax(m.y);
  }

  // Half-open: the minimum edges are inside, the maximum edges are not. A rect
  // with a negative size contains nothing unless allowInverse.
  bool Contains(const Vector2& point, bool allowInverse = false) const;
  bool Contains(const Vector3& point, bool allowInverse = false) const {
    return Contains(Vector2(point.x, point.y), allowInverse);
  }
  // True when the interiors overlap (touching edges do not count).
  bool Overlaps(const Rect& other, bool allowInverse = false) const;
  // The same area with a non-negative width and height.
  Rect Normalized() const;

  // The point at normalized coordinates (0..1, clamped) inside the rect.
  static Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalizedCoordinates);
  // The normalized coordinates (clamped to 0..1) of a point.
  static Vector2 PointToNormalized(const Rect& rect, const Vector2& point);

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
