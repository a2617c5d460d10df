/*
 * Turns a pixel rectangle of a texture into a sprite and derives the quad and texture coordinates
 * it is drawn with. Create checks its input before it makes the asset, so a refused call creates
 * nothing. The bounds come from the stored rect, pivot and pixelsPerUnit_, while uvMin and uvMax
 * use the texture's size at the time of the call.
 */
#include "engine/data/sprite.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Sprite* Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                       unsigned /*extrude*/, const Vector4& border) {
  if (!texture) {
    Debug::LogError("Sprite.Create: the texture is missing");
    return nullptr;
  }
  const std::string where = "Sprite.Create on Texture2D '" + texture->name() + "'";
  // The negated comparison also refuses NaN, which is not greater than zero; isfinite then refuses
  // infinity.
  if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) {
    Debug::LogError(where + ": pixelsPerUnit " + std::to_string(pixelsPerUnit) + " must be positive");
    return nullptr;
  }
  bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                std::isfinite(rect.height) && std::isfinite(pivot.x) && std::isfinite(pivot.y);
  if (!finite || rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
      rect.xMax() > static_cast<float>(texture->width()) || rect.yMax() > static_cast<float>(texture->height())) {
    Debug::LogError(where + ": the rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                    std::to_string(rect.width) + "x" + std::to_string(rect.height) + ") is empty or leaves the " +
                    std::to_string(texture->width()) + "x" + std::to_string(texture->height()) + " texture");
    return nullptr;
  }
  Sprite* sprite = World::Get().CreateAsset<Sprite>();
  sprite->set_name(texture->name());
  sprite->texture_ = texture;
  sprite->rect_ = rect;
  // Normalised on the way in, stored in pixels: (0.5, 0) on a 32x48 rect becomes (16, 0).
  sprite->pivot_ = Vector2(pivot.x * rect.width, pivot.y * rect.height);
  sprite->border_ = border;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

// With a 32x48 rect, pivot (16, 0) and 100 pixels per unit, x runs from -0.16 to 0.16 and y from 0
// to 0.48.
Bounds Sprite::bounds() const {
  Vector2 size(rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_);
  Vector2 lower = -pivot_ / pixelsPerUnit_;
  Bounds b;
  b.SetMinMax(Vector3(lower, 0.0f), Vector3(lower + size, 0.0f));
  return b;
}

Vector2 Sprite::uvMin() const {
  Texture2D* t = texture_.get();
  if (!t || t->width() == 0 || t->height() == 0) return Vector2(0.0f);
  return Vector2(rect_.x / static_cast<float>(t->width()), rect_.y / static_cast<float>(t->height()));
}

// Without a usable texture this gives (1, 1) and uvMin (0, 0), so the pair still spans the unit
// square.
Vector2 Sprite::uvMax() const {
  Texture2D* t = texture_.get();
  if (!t || t->width() == 0 || t->height() == 0) return Vector2(1.0f);
  return Vector2(rect_.xMax() / static_cast<float>(t->width()), rect_.yMax() / static_cast<float>(t->height()));
}

}  // namespace engine
