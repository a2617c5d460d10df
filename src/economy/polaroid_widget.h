// PolaroidWidget: one picture of the album with its stars and a replay
// button. It destroys only the pictures it loaded itself, never the
// placeholder its template shows.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "engine/data/texture2d.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"

class PolaroidWidget : public engine::Behaviour {
  ENGINE_COMPONENT(PolaroidWidget)
  ENGINE_FIELDS(PolaroidWidget, FIELD(stars), FIELD(polaroid), FIELD(playButton), FIELD(level))

 public:
  // Star i + 1 is element i.
  std::vector<engine::Ref<engine::GameObject>> stars;
  engine::Ref<engine::RawImage> polaroid;
  engine::Ref<engine::Button> playButton;
  int level = -1;

  static inline engine::Event<int> OnPlay;

  PolaroidWidget() = default;
  PolaroidWidget(const PolaroidWidget& other);

  void InitWith(int newLevel);
  void RefreshUI();
  void OnTapPlay();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void DropLoaded();
  engine::Ref<engine::Texture2D> loaded;
};
