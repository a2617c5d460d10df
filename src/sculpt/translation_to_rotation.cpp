/*
 * Evaluates each curve on one coordinate of the input's local position and sets the summed angles
 * as the output's local rotation.
 */
#include "sculpt/translation_to_rotation.h"

#include "engine/core/math/quaternion.h"

void TranslationToRotation::LateUpdate() {
  if (!input || !output || curves.empty()) return;
  engine::Vector3 r(0.0f);
  const engine::Vector3 in = input->localPosition();
  for (const ControlCurve& c : curves) {
    engine::Vector3 add(0.0f);
    SetAxisValue(add, c.outputRotation, c.curve.Evaluate(GetAxisValue(in, c.inputTranslation)));
    r += add;
  }
  output->set_localRotation(engine::Quat::Euler(r));
}
