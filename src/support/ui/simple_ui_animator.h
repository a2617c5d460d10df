// SimpleUIAnimator: slides a UI element in from a screen edge each time it is
// shown (and out again on request), by a tween of its anchored position.
#pragma once

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {
class RectTransform;
}

class SimpleUIAnimator : public engine::Behaviour {
 public:
  enum class AppearZone { Top = 0, Bottom = 1, Left = 2, Right = 3 };
  ENGINE_NESTED_ENUM(AppearZone, Top, Bottom, Left, Right)

 private:
  ENGINE_COMPONENT(SimpleUIAnimator)
  ENGINE_FIELDS(SimpleUIAnimator, FIELD(appearZone), FIELD(appearDistance), FIELD(appearDuration), FIELD(appearDelay),
                FIELD(appearEase), FIELD(ignorePause))

 public:
  AppearZone appearZone = AppearZone::Top;
  float appearDistance = 250.0f;
  float appearDuration = 0.42f;
  float appearDelay = 0.0f;
  engine::Ease appearEase = engine::Ease::OutBack;
  bool ignorePause = true;

  // Raised each time one is shown.
  static inline engine::Event<> OnShow;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Slides from the start offset to the rest position.
  void Animate(bool noDelay);
  // Slides from the rest position to the start offset.
  void ReverseAnimate(bool noDelay);
  // Jumps to the end of the running slide.
  void Snap();
  bool isAnimating() const;
  bool isReverseAnimating() const;
  bool isInitialized() const { return initialized; }
  // The rest position stored at creation.
  engine::Vector2 GetAnchoredPosition() const { return anchoredPosition; }
  engine::Vector2 GetStartOffset() const;

 private:
  void Slide(const engine::Vector2& from, const engine::Vector2& to, bool noDelay);

  engine::RectTransform* rectTransform = nullptr;
  engine::Vector2 anchoredPosition{0.0f, 0.0f};
  bool initialized = false;
  bool animatingForward = true;
};
