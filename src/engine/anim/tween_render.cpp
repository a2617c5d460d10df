/*
 * Builds tweens that drive one value of a material, camera or sprite renderer. Each shortcut hands
 * a getter and a setter to TargetValueTween, which tests the target, holds it in a Ref and files
 * the tween under it. The fades read and write a whole colour in order to change its alpha, and
 * the material forms without a property name use the main colour.
 */
#include "engine/anim/tween_render.h"

#include "engine/anim/tween_target.h"

namespace engine::Tweens {

namespace {
const std::string kMainColor = "_Color";
}

Tween DOColor(Material* material, const Color& to, float duration) {
  return DOColor(material, to, kMainColor, duration);
}

// The name is captured by value, since the accessors outlive this call and the caller's string may
// be gone when they run.
Tween DOColor(Material* material, const Color& to, const std::string& property, float duration) {
  return detail::TargetValueTween<Color>(
      "DOColor", material, to, duration, [property](Material& m) { return m.GetColor(property); },
      [property](Material& m, const Color& c) { m.SetColor(property, c); });
}

Tween DOFloat(Material* material, float to, const std::string& property, float duration) {
  return detail::TargetValueTween<float>(
      "DOFloat", material, to, duration, [property](Material& m) { return m.GetFloat(property); },
      [property](Material& m, float v) { m.SetFloat(property, v); });
}

Tween DOFade(Material* material, float to, float duration) { return DOFade(material, to, kMainColor, duration); }

Tween DOFade(Material* material, float to, const std::string& property, float duration) {
  return detail::TargetValueTween<float>(
      "DOFade", material, to, duration, [property](Material& m) { return m.GetColor(property).a; },
      [property](Material& m, float a) {
        // Reads the colour afresh on each write, so red, green and blue keep whatever another
        // tween gave them in the meantime.
        Color c = m.GetColor(property);
        c.a = a;
        m.SetColor(property, c);
      });
}

Tween DOFieldOfView(Camera* camera, float to, float duration) {
  return detail::TargetValueTween<float>(
      "DOFieldOfView", camera, to, duration, [](Camera& c) { return c.fieldOfView(); },
      [](Camera& c, float v) { c.set_fieldOfView(v); });
}

Tween DOColor(SpriteRenderer* renderer, const Color& to, float duration) {
  return detail::TargetValueTween<Color>(
      "DOColor", renderer, to, duration, [](SpriteRenderer& r) { return r.color(); },
      [](SpriteRenderer& r, const Color& c) { r.set_color(c); });
}

Tween DOFade(SpriteRenderer* renderer, float to, float duration) {
  return detail::TargetValueTween<float>(
      "DOFade", renderer, to, duration, [](SpriteRenderer& r) { return r.color().a; },
      [](SpriteRenderer& r, float a) {
        Color c = r.color();
        c.a = a;
        r.set_color(c);
      });
}

}  // namespace engine::Tweens
