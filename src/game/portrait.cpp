/*
 * Puts one texture and one border colour on whichever picture and frame parts are assigned, in the
 * UI or in 3D.
 */
#include "game/portrait.h"

#include "engine/core/game_object.h"
#include "engine/data/material.h"
#include "game/game_manager.h"

void Portrait::InitWith(engine::Texture* texture, const engine::Color& borderColor) {
  // With neither a UI image nor a texture the whole object goes off; InitWith does not switch it
  // on again.
  if (!rawImage && !texture) {
    gameObject()->SetActive(false);
    return;
  }
  if (image)
    if (engine::Material* own = image->material()) own->SetTexture(portraitMaterialTexture, texture);
  if (rawImage) {
    rawImage->set_texture(texture);
    // Two levels of the authored list show no notepad picture.
    const int current = GameManager::inst ? GameManager::inst->GetCurrentLevel() : -1;
    rawImage->gameObject()->SetActive(texture && current != 13 && current != 50);
  }
  if (borderImage) borderImage->set_color(borderColor);
  if (!border.empty() && border.front()) {
    if (engine::Material* frame = border.front()->material()) {
      frame->SetColor(portraitMaterialColor, borderColor);
      // The colour was set once on this material, so sharing it colours the whole frame.
      for (const auto& r : border)
        if (r) r->set_sharedMaterial(frame);
    }
  }
}
