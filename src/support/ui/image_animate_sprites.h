// ImageAnimateSprites: a flip-book that steps an image through a list of
// sprites, paced by a curve.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/animation_curve.h"
#include "engine/data/fields.h"
#include "engine/data/sprite.h"
#include "engine/ui/image.h"

class ImageAnimateSprites : public engine::Behaviour {
  ENGINE_COMPONENT(ImageAnimateSprites)
  ENGINE_FIELDS(ImageAnimateSprites, FIELD(sprites), FIELD(speed), FIELD(indexing), FIELD(ignoreTimeScale))

 public:
  std::vector<engine::Ref<engine::Sprite>> sprites;
  float speed = 1.0f;
  // Maps the running time to 0..1 over the list.
  engine::AnimationCurve indexing;
  bool ignoreTimeScale = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Ref<engine::Image> image;
  float imageIndex = 0.0f;
};
