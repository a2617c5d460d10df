/*
 * Counts game time in a coroutine started on enable and then destroys its own object; `finished`
 * tells OnDisable that the coroutine has already done so.
 */
#include "support/switches/destroy_in.h"

#include "engine/core/game_object.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void DestroyIn::OnEnable() { routine = StartCoroutine(DestroyCR()); }

void DestroyIn::OnDisable() {
  StopCoroutine(routine);
  if (!finished && gameObject() && !gameObject()->beingDestroyed()) engine::Object::Destroy(gameObject());
}

engine::Routine DestroyIn::DestroyCR() {
  const engine::Vector3 scale = transform()->localScale();
  float t = 0.0f;
  for (;;) {
    if (t >= delay) {
      // Set first, because the immediate destroy can run OnDisable before it returns.
      finished = true;
      engine::Object::DestroyImmediate(gameObject());
      co_return;
    }
    t += engine::Time::deltaTime();
    if (scaleToZero) {
      // At half the delay f is 0.75, so the scale is 0.5625 of the original.
      const float f = engine::Mathf::Clamp01(1.25f - t / delay);
      transform()->set_localScale(scale * (f * f));
    }
    co_await engine::NextFrame{};
  }
}
