// Step: one dot of the step row on the playing screen (StepsWidget), showing
// whether its crafting step is done, under way or still to come.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"

class Step : public engine::Behaviour {
 public:
  enum class State { Validated = 0, Active = 1, Coming = 2 };
  ENGINE_NESTED_ENUM(State, Validated, Active, Coming)

 private:
  ENGINE_COMPONENT(Step)
  ENGINE_FIELDS(Step, FIELD(image), FIELD(validatedSprite), FIELD(activeSprite), FIELD(comingSprite))

 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Sprite> validatedSprite;
  engine::Ref<engine::Sprite> activeSprite;
  engine::Ref<engine::Sprite> comingSprite;

  // Shows the picture of `state` (nothing without an image).
  void SetState(State state);
};
