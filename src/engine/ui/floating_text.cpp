/*
 * Shows short texts that rise and fade at a point, reusing their objects. The manager's Show
 * checks the style, takes a finished text from the pool or builds one, and hands it to Begin. From
 * then on each text ages itself in Update and positions itself in Place, until Finish deactivates
 * it and raises OnTextFinished. The finished_ flag ties the two classes together: it marks a
 * pooled text as free.
 */
#include "engine/ui/floating_text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mesh_effects.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

Ref<FloatingTextManager>& Current() {
  static Ref<FloatingTextManager> current;
  return current;
}

}  // namespace

// --- FloatingText ---

Text* FloatingText::label() const { return gameObject() ? gameObject()->GetComponent<Text>() : nullptr; }

// Resets everything the last use left behind, since the text may come from the pool.
void FloatingText::Begin(FloatingTextManager* owner, const FloatingTextStyle& style, const Vector3& point,
                         const std::string& text, const Color& color) {
  owner_ = owner;
  style_ = style;
  color_ = color;
  text_ = text;
  age_ = 0.0f;
  finished_ = false;
  point_ = point;
  if (style_.screenSpace) {
    Camera* cam = Camera::main();
    // A screen-space text is projected once and then stays put on the screen. The others keep
    // their world point and are projected anew in each Place, so they follow camera movement.
    point_ = cam ? cam->WorldToScreenPoint(point) : point;
  }
  Text* t = label();
  if (t) {
    t->set_text(text);
    t->set_fontSize(std::max(style_.fontSize, 1));
    t->set_color(color);
  }
  if (auto* outline = gameObject()->GetComponent<Outline>()) {
    outline->set_enabled(style_.outlineWidth > 0.0f);
    outline->set_effectColor(style_.outlineColor);
    outline->set_effectDistance(Vector2(style_.outlineWidth, style_.outlineWidth));
  }
  // Placed at once, so a reused text doesn't appear at its old spot before its first Update.
  Place();
}

void FloatingText::Place() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  // Falls back to 1 to keep the division below valid; Update decides when such a text ends.
  const float duration = style_.duration > 0.0f && std::isfinite(style_.duration) ? style_.duration : 1.0f;
  const float t = std::clamp(age_ / duration, 0.0f, 1.0f);
  // Rises fast at first and slows down (out-quad).
  const float lift = style_.rise * (1.0f - (1.0f - t) * (1.0f - t));
  Vector3 screen;
  if (style_.screenSpace) {
    screen = point_ + Vector3(0.0f, lift, 0.0f);
  } else {
    Camera* cam = Camera::main();
    if (!cam) return;
    screen = cam->WorldToScreenPoint(point_ + Vector3(0.0f, lift, 0.0f));
    // Behind the camera: not shown.
    if (screen.z <= 0.0f) {
      // Only the label's alpha is zeroed; the color is set again once the point is back in front
      // of the camera.
      if (Text* l = label()) l->set_color(Color(color_.r, color_.g, color_.b, 0.0f));
      return;
    }
  }
  float scale = 1.0f;
  if (owner_ && owner_->canvas_) scale = std::max(owner_->canvas_->scaleFactor(), 1e-4f);
  // Converts pixels to canvas units: pixel 800 at scale 2 becomes 400. It counts from the canvas's
  // lower left corner, where Take puts the anchors.
  rt->set_anchoredPosition(Vector2(screen.x, screen.y) / scale);
  const float fadeFrom = std::clamp(style_.fadeStart, 0.0f, 1.0f);
  // Opaque up to fadeFrom, then linear down to zero. With fadeFrom 0.5, t = 0.75 gives 1 - 0.25 /
  // 0.5 = 0.5.
  float alpha = t <= fadeFrom ? 1.0f : 1.0f - (t - fadeFrom) / std::max(1.0f - fadeFrom, 1e-4f);
  if (Text* l = label()) l->set_color(Color(color_.r, color_.g, color_.b, color_.a * alpha));
  if (auto* outline = gameObject()->GetComponent<Outline>())
    outline->set_effectColor(Color(style_.outlineColor.r, style_.outlineColor.g, style_.outlineColor.b,
                                   style_.outlineColor.a * alpha));
}

void FloatingText::Update() {
  if (finished_) return;
  // Unscaled time keeps texts moving while the game's time scale is zero.
  age_ += Time::unscaledDeltaTime();
  // A zero, negative or non-finite duration counts as 0, so the text ends on its first Update.
  const float duration = style_.duration > 0.0f && std::isfinite(style_.duration) ? style_.duration : 0.0f;
  if (age_ >= duration) {
    Finish();
    return;
  }
  Place();
}

void FloatingText::Finish() {
  if (finished_) return;
  // Set before the event is raised, so a listener that calls Finish again has no effect.
  finished_ = true;
  gameObject()->SetActive(false);
  if (FloatingTextManager* m = owner_.get()) m->OnTextFinished.Raise(this);
}

// --- FloatingTextManager ---

FloatingTextManager* FloatingTextManager::inst() { return Current().get(); }

void FloatingTextManager::Awake() {
  // A second manager is reported but still takes over as the current one.
  if (FloatingTextManager* old = Current().get(); old && old != this)
    Debug::LogError("There was another FloatingTextManager in the scene");
  Current() = this;
}

void FloatingTextManager::OnDestroy() {
  // An older manager that was replaced must not clear its successor.
  if (Current().get() == this) Current() = nullptr;
}

// Builds the shared canvas on first need, as a child of the manager. The sorting order is applied
// only at that moment.
Canvas* FloatingTextManager::EnsureCanvas() {
  if (canvas_) return canvas_.get();
  GameObject* go = GameObject::Create("Floating Texts");
  RectTransform::Ensure(go);
  go->transform()->SetParent(transform(), false);
  Canvas* c = go->AddComponent<Canvas>();
  c->set_sortingOrder(sortingOrder);
  canvas_ = c;
  return c;
}

// Reuses the first finished text, so the pool grows only when all of its texts are showing. The
// caller must call Begin, which marks the text as taken.
FloatingText* FloatingTextManager::Take() {
  for (const Ref<FloatingText>& f : pool_)
    if (f && f->finished_) {
      f->gameObject()->SetActive(true);
      return f.get();
    }
  Canvas* c = EnsureCanvas();
  GameObject* go = GameObject::Create("Floating Text");
  RectTransform* rt = RectTransform::Ensure(go);
  rt->SetParent(c->transform(), false);
  rt->set_anchorMin(Vector2(0.0f));
  rt->set_anchorMax(Vector2(0.0f));
  rt->set_sizeDelta(Vector2(600.0f, 200.0f));
  Text* t = go->AddComponent<Text>();
  t->set_alignment(TextAnchor::MiddleCenter);
  // Keeps texts from catching presses meant for the UI beneath them.
  t->set_raycastTarget(false);
  go->AddComponent<Outline>();
  FloatingText* f = go->AddComponent<FloatingText>();
  pool_.emplace_back(f);
  return f;
}

// With three styles, 0 to 2 pass; any other index is logged and makes Show return null.
bool FloatingTextManager::HasStyle(int style) const {
  if (style >= 0 && style < static_cast<int>(styles.size())) return true;
  Debug::LogError("FloatingTextManager: no style " + std::to_string(style) + " (there are " +
                  std::to_string(styles.size()) + ")");
  return false;
}

FloatingText* FloatingTextManager::Show(int style, const Vector3& worldPosition, const std::string& text) {
  if (!HasStyle(style)) return nullptr;
  return Show(style, worldPosition, text, styles[static_cast<std::size_t>(style)].color);
}

FloatingText* FloatingTextManager::Show(int style, const Vector3& worldPosition, const std::string& text,
                                        const Color& color) {
  // Checked here too, as callers can use this overload directly.
  if (!HasStyle(style)) return nullptr;
  FloatingText* f = Take();
  f->Begin(this, styles[static_cast<std::size_t>(style)], worldPosition, text, color);
  return f;
}

void FloatingTextManager::HideAll() {
  for (const Ref<FloatingText>& f : pool_)
    if (f && !f->finished_) f->Finish();
}

int FloatingTextManager::activeCount() const {
  int n = 0;
  // Texts destroyed elsewhere leave null entries in the pool, which are skipped.
  for (const Ref<FloatingText>& f : pool_)
    if (f && !f->finished_) ++n;
  return n;
}

}  // namespace engine
