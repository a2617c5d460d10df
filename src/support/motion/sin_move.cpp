/*
 * Computes a wave from game time and writes it as the object's position. OnEnable captures the
 * start position before the first Evaluate, and LateUpdate evaluates again every frame. The static
 * time scale and offset act on all instances together.
 */
#include "support/motion/sin_move.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

float SinMove::globalTimeScale = 1.0f;
float SinMove::globalTimeOffset = 0.0f;

float SinMove::FlatSin(float x, int flatness) {
  const float s = std::sin(x);
  if (flatness == 0) return s;
  const float b2 = static_cast<float>(flatness) * static_cast<float>(flatness);
  // With flatness 2 and s = 0.5 the root is sqrt(5 / 2), about 1.58, giving 0.79; s = 1 stays 1.
  return s * std::sqrt((b2 + 1.0f) / (b2 * s * s + 1.0f));
}

void SinMove::OnEnable() {
  // Captured once, because a later enable would find the object displaced by the wave and shift
  // its centre.
  if (firstEnable) {
    firstEnable = false;
    startPos = ReadPosition();
    if (randomStartTime) timeOffset += engine::Random::Range(0.0f, 1000.0f);
  }
  Evaluate();
}

void SinMove::LateUpdate() { Evaluate(); }

void SinMove::Evaluate() {
  const float t = engine::Time::time() * globalTimeScale + timeOffset + globalTimeOffset;
  const engine::Vector3 w(FlatSin(t * speed.x + offset.x, flatness), FlatSin(t * speed.y + offset.y, flatness),
                          FlatSin(t * speed.z + offset.z, flatness));
  const engine::Vector3 v = amount * (factorOffset + w);
  // Reading the current position adds the wave to whatever is there; nothing here subtracts the
  // offset written the frame before.
  const engine::Vector3 base = addToCurrentPosition ? ReadPosition() : startPos;
  WritePosition(rotateMove ? base + transform()->localRotation() * (v + valueOffset) : base + v + valueOffset);
}

engine::Vector3 SinMove::ReadPosition() const {
  if (auto* rect = dynamic_cast<engine::RectTransform*>(transform())) return rect->anchoredPosition3D();
  return transform()->localPosition();
}

void SinMove::WritePosition(const engine::Vector3& position) {
  if (auto* rect = dynamic_cast<engine::RectTransform*>(transform()))
    rect->set_anchoredPosition3D(position);
  else
    transform()->set_localPosition(position);
}
