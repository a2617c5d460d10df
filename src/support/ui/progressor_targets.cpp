/*
 * Hands a progress value to the widget that displays it, an image's fill or a text's number, and
 * does nothing while that widget is unset.
 */
#include "engine/core/game_object.h"
#include "engine/core/math/mathf.h"
#include "support/ui/image_progressor_target.h"
#include "support/ui/text_mesh_progressor_target.h"

void ImageProgressorTarget::Awake() {
  if (!image) image = gameObject()->GetComponent<engine::Image>();
}

void ImageProgressorTarget::SetValue(float value) {
  if (image) image->set_fillAmount(value);
}

void TextMeshProgressorTarget::SetValue(float value) {
  if (textMeshPro) textMeshPro->set_text(prefix + std::to_string(engine::Mathf::RoundToInt(multiplier * value)) + suffix);
}
