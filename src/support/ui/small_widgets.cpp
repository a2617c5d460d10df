/*
 * Steps an image through sprites each frame, rebuilds a text when it is enabled or focus returns,
 * and switches world-space canvases off and on again. The three widgets share no state.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "support/helpers/helpers.h"
#include "support/ui/hide_world_canvases.h"
#include "support/ui/image_animate_sprites.h"
#include "support/ui/text_rebuild_on_enable.h"

void ImageAnimateSprites::Awake() { image = gameObject()->GetComponent<engine::Image>(); }

void ImageAnimateSprites::OnEnable() { imageIndex = 0.0f; }

void ImageAnimateSprites::Update() {
  if (sprites.empty()) return;
  // With ignoreTimeScale the position follows the clock since startup, whatever OnEnable reset;
  // otherwise it adds up frame time from 0.
  const float x = ignoreTimeScale ? engine::Time::realtimeSinceStartup() * speed
                                  : imageIndex + engine::Time::deltaTime() * speed;
  imageIndex = x;
  if (!image) return;
  const int count = static_cast<int>(sprites.size());
  // With 5 sprites, a curve value of 0.6 gives 2.4 and so sprite 2. The clamp keeps a curve that
  // leaves 0..1 inside the list.
  const int k = std::clamp(static_cast<int>(std::nearbyint(indexing.Evaluate(x) * static_cast<float>(count - 1))), 0,
                           count - 1);
  image->set_sprite(sprites[static_cast<std::size_t>(k)].get());
}

void TextRebuildOnEnable::Awake() { text = gameObject()->GetComponent<engine::Text>(); }

void TextRebuildOnEnable::OnEnable() {
  if (text) text->Rebuild(canvasUpdate);
}

void TextRebuildOnEnable::OnApplicationFocus(bool hasFocus) {
  if (hasFocus && onFocusToo && text) text->Rebuild(canvasUpdate);
}

void HideWorldCanvases::OnEnable() {
  for (engine::Canvas* canvas : Nivo::Helpers::Helpers::FindComponents<engine::Canvas>(false)) {
    if (canvas->renderMode() != engine::RenderMode::WorldSpace || !canvas->enabled()) continue;
    canvas->set_enabled(false);
    // Only canvases switched off here are remembered, so OnDisable does not turn on one that was
    // already off.
    canvases.emplace_back(canvas);
  }
}

void HideWorldCanvases::OnDisable() {
  for (engine::Ref<engine::Canvas>& canvas : canvases)
    if (canvas) canvas->set_enabled(true);
  canvases.clear();
}
