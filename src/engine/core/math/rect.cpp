/*
 * Tests points and rects against each other and maps between rect and normalized coordinates.
 * Contains and Overlaps work on local copies, flipped to positive size only when allowInverse asks
 * for it.
 */
#include "engine/core/math/rect.h"

#include "engine/core/math/mathf.h"

namespace engine {

Rect Rect::Normalized() const {
  Rect r = *this;
  if (r.width < 0.0f) {
    // The corner moves before the sign flips, as it needs the old width: x 10 with width -4
    // becomes x 6 with width 4.
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0.0f) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

bool Rect::Contains(const Vector2& point, bool allowInverse) const {
  const Rect r = allowInverse ? Normalized() : *this;
  return point.x >= r.xMin() && point.x < r.xMax() && point.y >= r.yMin() && point.y < r.yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  const Rect a = allowInverse ? Normalized() : *this;
  const Rect b = allowInverse ? other.Normalized() : other;
  // The comparisons are strict, so spans 0..10 and 10..20 do not overlap.
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::NormalizedToPoint(const Rect& rect, const Vector2& normalizedCoordinates) {
  return Vector2(Mathf::Lerp(rect.xMin(), rect.xMax(), normalizedCoordinates.x),
                 Mathf::Lerp(rect.yMin(), rect.yMax(), normalizedCoordinates.y));
}

Vector2 Rect::PointToNormalized(const Rect& rect, const Vector2& point) {
  return Vector2(Mathf::InverseLerp(rect.xMin(), rect.xMax(), point.x),
                 Mathf::InverseLerp(rect.yMin(), rect.yMax(), point.y));
}

}  // namespace engine
