// Steps: the sequencer of one level scene's crafting steps. It activates one
// step at a time, moves on when asked or when a step finishes by itself,
// skips steps that refuse activation, waits while the game is paused or the
// step is not ready, blends the camera from one step to the next, and
// reports everything through static events.
#pragma once

#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "game/camera_pose.h"
#include "game/level.h"
#include "game/rotate_on_drag_base.h"
#include "game/step.h"

namespace engine {
class Camera;
}

class Steps : public engine::Behaviour {
  ENGINE_COMPONENT(Steps)
  ENGINE_FIELDS(Steps, FIELD(root), FIELD(rotateOnDrag), FIELD(steps), FIELD(camerasBlendDuration),
                FIELD(defaultRotationDuration), FIELD(defaultRotationEase))

 public:
  // The item root handed to every step.
  engine::Ref<engine::GameObject> root;
  // The shared rotate-on-drag controller of the item.
  engine::Ref<RotateOnDragBase> rotateOnDrag;
  // The steps in playing order.
  std::vector<engine::Ref<Game::Step>> steps;
  // Seconds of a camera blend; 0 or less: no blends.
  float camerasBlendDuration = 1.0f;
  // The turn back to the default rotation when a step does not rotate.
  float defaultRotationDuration = 0.2f;
  engine::Ease defaultRotationEase = engine::Ease::OutQuad;

  // --- static events ---
  static inline engine::Event<Steps*> OnInit;
  static inline engine::Event<Steps*, int> OnStepActivated;
  // (the sequencer, the index of the step left), before its object goes off.
  static inline engine::Event<Steps*, int> OnStepDeactivated;
  // (the step left had progress >= 1, the next step of the list).
  static inline engine::Event<bool, Game::Step*> OnNextStep;
  // The next step of the list, when a step moves on by itself.
  static inline engine::Event<Game::Step*> OnAutoMoveToNextStep;
  static inline engine::Event<Steps*> OnFinished;
  static inline engine::Event<Steps*> OnDisabled;

  Steps() = default;
  Steps(const Steps& other) = default;

  // Takes the level and the active override of its list entry (or null).
  void InitWith(Level* level, const Level::Override* levelOverride);
  // Activates the current step (initialising it) and starts the sequence.
  void Play();
  void ActivateStep(int index, bool init);
  int GetCurrentStepIndex() const { return currentStep; }
  Game::Step* GetCurrentStep() const;
  bool isLastStep() const { return currentStep + 1 == static_cast<int>(steps.size()); }
  bool isStarted() const { return started; }
  bool isMovingToNextStep() const { return isGoingToNextStep; }
  Level* GetLevel() const { return level.get(); }
  const Level::Override* GetLevelOverride() const { return levelOverride; }
  // The Next button.
  void GoToNextStep() { GoToNextStep(0.0f, true); }
  void GoToNextStep(float delay, bool callNextStepCallback);
  // Ends the sequence: every step hears it, OnFinished, then this component
  // switches itself off.
  void FinishUp();

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  engine::Routine GoToNextStepCR(float delay);
  engine::Routine BlendCR(engine::Ref<engine::Camera> cam, CameraSettings from, CameraSettings to, float factor);
  Game::Step* StepAt(int index) const;

  bool started = false;
  engine::Ref<Level> level;
  const Level::Override* levelOverride = nullptr;
  int currentStep = 0;
  engine::Quaternion defaultRotateOnDragRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool isGoingToNextStep = false;
};
