/*
 * Shows one level's saved picture and stars. InitWith and OnEnable both go through RefreshUI,
 * which frees the earlier picture, loads a new one and switches the stars; OnDisable frees it
 * again. A tap raises OnPlay with the level.
 */
#include "economy/polaroid_widget.h"

#include "economy/polaroids_manager.h"

// Leaves out `loaded`, so a copy does not destroy the texture its source loaded.
PolaroidWidget::PolaroidWidget(const PolaroidWidget& other)
    : Behaviour(other), stars(other.stars), polaroid(other.polaroid), playButton(other.playButton), level(other.level) {}

void PolaroidWidget::Awake() {
  if (playButton) playButton->onClick().AddListener(this, &PolaroidWidget::OnTapPlay);
}

void PolaroidWidget::InitWith(int newLevel) {
  level = newLevel;
  RefreshUI();
}

void PolaroidWidget::DropLoaded() {
  if (!loaded) return;
  // Detached first, so the image is not left pointing at a destroyed texture.
  if (polaroid && polaroid->texture() == loaded.get()) polaroid->set_texture(nullptr);
  engine::Object::DestroyImmediate(loaded.get());
  loaded = nullptr;
}

void PolaroidWidget::RefreshUI() {
  if (level == -1 || !polaroid) return;
  DropLoaded();
  int numStars = 0;
  engine::Texture2D* picture = PolaroidsManager::inst ? PolaroidsManager::inst->LoadPolaroid(level, numStars) : nullptr;
  loaded = picture;
  polaroid->set_texture(picture);
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->SetActive(static_cast<int>(i) < numStars);
}

void PolaroidWidget::OnTapPlay() { OnPlay.Raise(level); }

void PolaroidWidget::OnEnable() { RefreshUI(); }

void PolaroidWidget::OnDisable() { DropLoaded(); }
