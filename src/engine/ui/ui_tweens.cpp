/*
 * Builds each tween from a getter and a setter on one component, and hands both to the shared
 * target tween through Make. The tween deals in plain values; the setters do the rounding and keep
 * the parts of a value that are not being tweened. Nothing is clamped here, so a component
 * receives the value as the tween computed it.
 */
#include "engine/ui/ui_tweens.h"

#include <cmath>
#include <string>

#include "engine/anim/tween_target.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::Tweens {
namespace {

// T is named by each caller because it cannot be deduced from the lambdas; C, Get and Set are
// deduced.
template <class T, class C, class Get, class Set>
Tween Make(const char* what, C* target, const T& to, float duration, Get get, Set set) {
  return detail::TargetValueTween<T>(what, target, to, duration, get, set);
}

// Rounds to whole units, halves away from zero: (2.5, -2.5) becomes (3, -3).
Vector2 Snap(Vector2 v, bool snapping) { return snapping ? Vector2(std::round(v.x), std::round(v.y)) : v; }

}  // namespace

Tween DOAnchorPos(RectTransform* rect, const Vector2& to, float duration, bool snapping) {
  return Make<Vector2>(
      "DOAnchorPos", rect, to, duration, [](RectTransform& r) { return r.anchoredPosition(); },
      [snapping](RectTransform& r, Vector2 v) { r.set_anchoredPosition(Snap(v, snapping)); });
}

Tween DOAnchorPosX(RectTransform* rect, float to, float duration, bool snapping) {
  return Make<float>(
      "DOAnchorPosX", rect, to, duration, [](RectTransform& r) { return r.anchoredPosition().x; },
      [snapping](RectTransform& r, float v) {
        // Y is read again on every write, so a DOAnchorPosY on the same rect can run at the same
        // time. With x tweened to 33.6 and y now at 7, snapping writes (34, 7).
        r.set_anchoredPosition(Vector2(snapping ? std::round(v) : v, r.anchoredPosition().y));
      });
}

Tween DOAnchorPosY(RectTransform* rect, float to, float duration, bool snapping) {
  return Make<float>(
      "DOAnchorPosY", rect, to, duration, [](RectTransform& r) { return r.anchoredPosition().y; },
      [snapping](RectTransform& r, float v) {
        // The mirror case: the current x is kept, so a running x tween is not undone.
        r.set_anchoredPosition(Vector2(r.anchoredPosition().x, snapping ? std::round(v) : v));
      });
}

Tween DOAnchorPos3D(RectTransform* rect, const Vector3& to, float duration, bool snapping) {
  return Make<Vector3>(
      "DOAnchorPos3D", rect, to, duration, [](RectTransform& r) { return r.anchoredPosition3D(); },
      [snapping](RectTransform& r, Vector3 v) {
        // Z is rounded along with x and y.
        if (snapping) v = Vector3(std::round(v.x), std::round(v.y), std::round(v.z));
        r.set_anchoredPosition3D(v);
      });
}

Tween DOSizeDelta(RectTransform* rect, const Vector2& to, float duration, bool snapping) {
  return Make<Vector2>(
      "DOSizeDelta", rect, to, duration, [](RectTransform& r) { return r.sizeDelta(); },
      [snapping](RectTransform& r, Vector2 v) { r.set_sizeDelta(Snap(v, snapping)); });
}

Tween DOColor(Graphic* graphic, const Color& to, float duration) {
  // Writes all four channels, alpha included, so with a DOFade on the same graphic the last write
  // sets the alpha.
  return Make<Color>(
      "DOColor", graphic, to, duration, [](Graphic& g) { return g.color(); },
      [](Graphic& g, Color c) { g.set_color(c); });
}

Tween DOFade(Graphic* graphic, float to, float duration) {
  return Make<float>(
      "DOFade", graphic, to, duration, [](Graphic& g) { return g.color().a; },
      [](Graphic& g, float a) {
        // Red, green and blue come from the current colour, so a change made to them during the
        // fade survives.
        Color c = g.color();
        c.a = a;
        g.set_color(c);
      });
}

Tween DOFade(CanvasGroup* group, float to, float duration) {
  // Changes the group's own alpha and leaves the colours of its graphics as they are.
  return Make<float>(
      "DOFade", group, to, duration, [](CanvasGroup& g) { return g.alpha(); },
      [](CanvasGroup& g, float a) { g.set_alpha(a); });
}

Tween DOFillAmount(Image* image, float to, float duration) {
  return Make<float>(
      "DOFillAmount", image, to, duration, [](Image& i) { return i.fillAmount(); },
      [](Image& i, float v) { i.set_fillAmount(v); });
}

}  // namespace engine::Tweens
