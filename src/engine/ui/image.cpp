/*
 * Turns a sprite and the fill settings into mesh geometry, and answers layout size and hit queries
 * for the same sprite. Setters mark the vertices dirty; OnPopulateMesh later checks the sprite's
 * border and hands the VertexHelper to one routine per type. Sprite pixels become canvas units
 * through pixelsPerUnit, so preferred size, native size, slices and tiles share one scale. Simple
 * and Filled draw in the aspect-corrected DrawingRect, while slices and tiles are laid over the
 * full rectangle.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {
namespace {

constexpr int kMaxTiles = 10000;

// Clips a convex polygon to the half-plane where dot(n, p - o) >= 0.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& poly, const Vector2& o, const Vector2& n) {
  std::vector<Vector2> out;
  std::size_t count = poly.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Vector2& a = poly[i];
    const Vector2& b = poly[(i + 1) % count];
    float da = glm::dot(n, a - o), db = glm::dot(n, b - o);
    if (da >= 0.0f) out.push_back(a);
    // The edge crosses the line only when the signs differ, which also keeps da - db from being
    // zero. With da = 0.25 and db = -0.75 the cut lies a quarter of the way from a to b.
    if ((da >= 0.0f) != (db >= 0.0f)) {
      float t = da / (da - db);
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}

}  // namespace

void Image::set_sprite(Sprite* s) {
  sprite_ = s;
  ClearReport();
  SetVerticesDirty();
}
void Image::set_type(Type t) {
  type_ = t;
  ClearReport();
  SetVerticesDirty();
}
void Image::set_preserveAspect(bool v) {
  preserveAspect_ = v;
  SetVerticesDirty();
}
void Image::set_fillCenter(bool v) {
  fillCenter_ = v;
  SetVerticesDirty();
}
void Image::set_fillMethod(FillMethod m) {
  fillMethod_ = m;
  SetVerticesDirty();
}
void Image::set_fillAmount(float v) {
  // std::clamp would let a NaN through, and it would then reach the clipping in Filled. The old
  // amount stays.
  if (std::isnan(v)) {
    Debug::LogError("Image '" + (gameObject() ? gameObject()->name() : std::string()) +
                    "': fillAmount is not a number; ignored");
    return;
  }
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == fillAmount_) return;
  fillAmount_ = v;
  SetVerticesDirty();
}
void Image::set_fillClockwise(bool v) {
  fillClockwise_ = v;
  SetVerticesDirty();
}
void Image::set_fillOrigin(int v) {
  fillOrigin_ = v;
  SetVerticesDirty();
}
void Image::set_pixelsPerUnitMultiplier(float v) {
  // Infinity and NaN become 1 and the floor is 0.01, because sizes are divided by a value that
  // this multiplies.
  pixelsPerUnitMultiplier_ = std::max(0.01f, std::isfinite(v) ? v : 1.0f);
  SetVerticesDirty();
}

// With multiplier 1, a sprite of 200 pixels per unit on a canvas with reference 100 gives 2, so 64
// sprite pixels cover 32 units. Without a sprite or a canvas the missing figure is taken as 100.
float Image::pixelsPerUnit() const {
  float spritePpu = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
  float reference = 100.0f;
  if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit();
  if (!(reference > 0.0f)) reference = 100.0f;
  return spritePpu / reference * pixelsPerUnitMultiplier_;
}

bool Image::hasBorder() const {
  if (!sprite_) return false;
  Vector4 b = sprite_->border();
  return b.x > 0.0f || b.y > 0.0f || b.z > 0.0f || b.w > 0.0f;
}

// A missing sprite passes, so a false result means sprite_ is set; OnPopulateMesh relies on that
// when it builds its message. Opposite borders may meet exactly but not overlap.
bool Image::BorderFits() const {
  Sprite* s = sprite_.get();
  if (!s) return true;
  Vector4 b = s->border();
  Rect r = s->rect();
  return b.x >= 0.0f && b.y >= 0.0f && b.z >= 0.0f && b.w >= 0.0f && b.x + b.z <= r.width && b.y + b.w <= r.height;
}

Texture* Image::mainTexture() const {
  if (Sprite* s = sprite_.get()) return s->texture();
  return Graphic::mainTexture();
}

void Image::SetNativeSize() {
  Sprite* s = sprite_.get();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  float ppu = pixelsPerUnit();
  Vector2 size = s->rect().size() / ppu;
  // Joined anchors make sizeDelta the full size; with stretched anchors it would be added to the
  // span between them.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta(size);
}

float Image::preferredWidth() const {
  Sprite* s = sprite_.get();
  if (!s) return 0.0f;
  // Sliced and tiled images ask only for their borders and leave the part between them to the
  // layout: borders of 12 and 12 pixels at 2 pixels per unit give 12.
  if (type_ == Type::Sliced || type_ == Type::Tiled) return (s->border().x + s->border().z) / pixelsPerUnit();
  return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
  Sprite* s = sprite_.get();
  if (!s) return 0.0f;
  if (type_ == Type::Sliced || type_ == Type::Tiled) return (s->border().y + s->border().w) / pixelsPerUnit();
  return s->rect().height / pixelsPerUnit();
}

Rect Image::DrawingRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  Sprite* s = sprite_.get();
  if (!preserveAspect_ || !s || r.width <= 0.0f || r.height <= 0.0f) return r;
  Vector2 size = s->rect().size();
  if (size.x <= 0.0f || size.y <= 0.0f) return r;
  float spriteRatio = size.x / size.y;
  float rectRatio = r.width / r.height;
  Vector2 pivot = rt->pivot();
  // A 200 x 100 sprite in a 100 x 100 rectangle has ratio 2 against 1, so the height drops to 50;
  // a pivot of 0.5 moves y up by 25, which keeps the pivot point in place.
  if (spriteRatio > rectRatio) {
    float old = r.height;
    r.height = r.width / spriteRatio;
    r.y += (old - r.height) * pivot.y;
  } else {
    float old = r.width;
    r.width = r.height * spriteRatio;
    r.x += (old - r.width) * pivot.x;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  if (!BorderFits()) {
    Vector4 b = sprite_->border();
    ReportOnce("the border (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.z) + ", " +
               std::to_string(b.w) + ") of sprite '" + sprite_->name() + "' is larger than the sprite (" +
               std::to_string(sprite_->rect().width) + " x " + std::to_string(sprite_->rect().height) +
               "); drawn as nothing");
    return;
  }
  switch (type_) {
    case Type::Simple:
      Simple(vh);
      break;
    case Type::Sliced:
      // Without a border one quad is enough. The check also guarantees the sprite that Slices
      // dereferences without testing.
      if (hasBorder())
        Sliced(vh);
      else
        Simple(vh);
      break;
    case Type::Tiled:
      Tiled(vh);
      break;
    case Type::Filled:
      Filled(vh);
      break;
  }
}

void Image::Simple(VertexHelper& vh) const {
  Rect r = DrawingRect();
  Vector2 uvMin(0.0f), uvMax(1.0f);
  if (Sprite* s = sprite_.get()) {
    uvMin = s->uvMin();
    uvMax = s->uvMax();
  }
  vh.AddRect(r.min(), r.max(), uvMin, uvMax, color_);
}

Image::SliceGrid Image::Slices() const {
  Sprite* s = sprite_.get();
  Rect r = rectTransform()->rect();
  Texture2D* tex = s->texture();
  float tw = tex && tex->width() > 0 ? static_cast<float>(tex->width()) : s->rect().width;
  float th = tex && tex->height() > 0 ? static_cast<float>(tex->height()) : s->rect().height;
  Vector4 bpx = s->border();  // left, bottom, right, top in pixels
  float ppu = pixelsPerUnit();
  Vector4 b = bpx / ppu;
  // Borders larger than the rectangle shrink in proportion.
  for (int axis = 0; axis < 2; ++axis) {
    float size = axis == 0 ? r.width : r.height;
    float combined = b[axis] + b[axis + 2];
    // Borders of 30 and 30 in a width of 40 get the ratio 40 / 60, so each becomes 20 and the
    // middle column closes up.
    if (size < combined && combined > 0.0f) {
      float ratio = size / combined;
      b[axis] *= ratio;
      b[axis + 2] *= ratio;
    }
  }
  Vector2 uvMin = s->uvMin(), uvMax = s->uvMax();
  // Texture coordinates use the unshrunk pixel borders, so a shrunk border squeezes its whole
  // artwork rather than cropping it.
  return SliceGrid{{r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()},
                   {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()},
                   {uvMin.x, uvMin.x + bpx.x / tw, uvMax.x - bpx.z / tw, uvMax.x},
                   {uvMin.y, uvMin.y + bpx.y / th, uvMax.y - bpx.w / th, uvMax.y}};
}

void Image::Sliced(VertexHelper& vh) const {
  const SliceGrid g = Slices();
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter_ && x == 1 && y == 1) continue;
      if (g.xs[x + 1] - g.xs[x] <= 0.0f || g.ys[y + 1] - g.ys[y] <= 0.0f) continue;
      vh.AddRect(Vector2(g.xs[x], g.ys[y]), Vector2(g.xs[x + 1], g.ys[y + 1]), Vector2(g.us[x], g.vs[y]),
                 Vector2(g.us[x + 1], g.vs[y + 1]), color_);
    }
}

void Image::Tiled(VertexHelper& vh) {
  Sprite* s = sprite_.get();
  Rect r = rectTransform()->rect();
  if (!s) {
    Simple(vh);
    return;
  }
  float ppu = pixelsPerUnit();
  Vector2 tile = s->rect().size() / ppu;
  if (tile.x <= 0.0f || tile.y <= 0.0f) return;
  double count = std::ceil(r.width / tile.x) * std::ceil(r.height / tile.y);
  // A tile of 1 x 1 in a 200 x 200 rectangle would need 40000 quads, so that case becomes one
  // stretched quad.
  if (count > kMaxTiles) {
    ReportOnce("more than " + std::to_string(kMaxTiles) + " tiles; drawn stretched instead");
    Simple(vh);
    return;
  }
  Vector2 uvMin = s->uvMin(), uvMax = s->uvMax();
  for (float y = r.yMin(); y < r.yMax(); y += tile.y)
    for (float x = r.xMin(); x < r.xMax(); x += tile.x) {
      float x1 = std::min(x + tile.x, r.xMax()), y1 = std::min(y + tile.y, r.yMax());
      // The last tile in a row or column is cut, and its texture with it: 100-unit tiles in a
      // width of 250 leave 50, so u stops halfway.
      Vector2 uv1(uvMin.x + (uvMax.x - uvMin.x) * (x1 - x) / tile.x, uvMin.y + (uvMax.y - uvMin.y) * (y1 - y) / tile.y);
      vh.AddRect(Vector2(x, y), Vector2(x1, y1), uvMin, uv1, color_);
    }
}

void Image::Filled(VertexHelper& vh) const {
  float amount = fillAmount_;
  if (amount <= 0.0f) return;
  Rect r = DrawingRect();
  Vector2 uvMin(0.0f), uvMax(1.0f);
  if (Sprite* s = sprite_.get()) {
    uvMin = s->uvMin();
    uvMax = s->uvMax();
  }
  // Work in the unit square, then map to the rectangle and the texture.
  auto emit = [&](const std::vector<Vector2>& poly) {
    if (poly.size() < 3) return;
    int start = vh.currentVertCount();
    for (const Vector2& p : poly)
      vh.AddVert(Vector3(r.x + p.x * r.width, r.y + p.y * r.height, 0.0f), color_, uvMin + (uvMax - uvMin) * p);
    for (std::size_t i = 1; i + 1 < poly.size(); ++i)
      vh.AddTriangle(start, start + static_cast<int>(i), start + static_cast<int>(i) + 1);
  };
  std::vector<Vector2> square = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    Vector2 n(0.0f);
    n[axis] = 1.0f;
    // At amount 0.25 this keeps x >= 0.75 from the right, or x <= 0.25 from the left. Any origin
    // other than 1 counts as left or bottom.
    if (fillOrigin_ == 1)  // from the right or the top
      emit(ClipHalfPlane(square, n * (1.0f - amount), n));
    else
      emit(ClipHalfPlane(square, n * amount, -n));
    return;
  }
  Vector2 center(0.5f);
  float startDeg = 0.0f, span = 360.0f;
  // Wraps any origin into 0..3 for the tables below, negatives included: -1 gives 3.
  int o = ((fillOrigin_ % 4) + 4) % 4;
  const bool cw = fillClockwise_;
  if (fillMethod_ == FillMethod::Radial90) {
    span = 90.0f;
    const Vector2 corners[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // Angles are in degrees, counter-clockwise from +x. Seen from the bottom left corner the
    // square spans 0 to 90, so a clockwise fill starts at 90 and a counter-clockwise one at 0.
    const float cwStart[4] = {90.0f, 0.0f, 270.0f, 180.0f};
    const float ccwStart[4] = {0.0f, 270.0f, 180.0f, 90.0f};
    center = corners[o];
    startDeg = cw ? cwStart[o] : ccwStart[o];
  } else if (fillMethod_ == FillMethod::Radial180) {
    span = 180.0f;
    const Vector2 edges[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    const float cwStart[4] = {180.0f, 90.0f, 0.0f, 270.0f};
    const float ccwStart[4] = {0.0f, 270.0f, 180.0f, 90.0f};
    center = edges[o];
    startDeg = cw ? cwStart[o] : ccwStart[o];
  } else {
    const float starts[4] = {270.0f, 0.0f, 90.0f, 180.0f};
    startDeg = starts[o];
  }
  float sweep = span * amount;
  // Counter-clockwise pieces of at most 90 degrees from `from`.
  float from = cw ? startDeg - sweep : startDeg;
  float done = 0.0f;
  // Each piece is the overlap of two half-planes, which matches the wedge only below 180 degrees,
  // hence at most 90 at a time: a sweep of 225 gives 90, 90 and 45. The tolerance avoids a last
  // sliver caused by rounding.
  while (done < sweep - 1e-4f) {
    float piece = std::min(90.0f, sweep - done);
    float a = glm::radians(from + done), b = glm::radians(from + done + piece);
    Vector2 da(std::cos(a), std::sin(a)), db(std::cos(b), std::sin(b));
    // Left of the ray at a, right of the ray at b.
    std::vector<Vector2> poly = ClipHalfPlane(square, center, Vector2(-da.y, da.x));
    poly = ClipHalfPlane(poly, center, Vector2(db.y, -db.x));
    emit(poly);
    done += piece;
  }
}

// At the default threshold of 0 no texture is sampled. A missing sprite or texture has no alpha to
// test and accepts the hit, while a failed point conversion or an empty rectangle refuses it.
bool Image::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const {
  if (alphaHitTestMinimumThreshold_ <= 0.0f) return true;
  if (alphaHitTestMinimumThreshold_ > 1.0f) return false;
  Sprite* s = sprite_.get();
  if (!s || !s->texture()) return true;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local))
    return false;
  Rect r = rectTransform()->rect();
  if (r.width <= 0.0f || r.height <= 0.0f) return false;
  Vector2 t((local.x - r.x) / r.width, (local.y - r.y) / r.height);
  Vector2 uv = s->uvMin() + (s->uvMax() - s->uvMin()) * t;
  Vector4 c = s->texture()->sampler().Sample(uv.x, uv.y);
  return c.w >= alphaHitTestMinimumThreshold_;
}

}  // namespace engine
