// Game::Step: the base of every crafting step. It carries the per-step
// settings that the sequencer, the rating and the UI read, and the virtual
// operations through which the sequencer (Steps) drives the step.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "game/jiggle_animation.h"
#include "game/level.h"
#include "game/rotate_on_drag_base.h"

namespace Game {

// What a step's score rates.
enum class ScoringType { None = 0, Ressemblance = 1, Art = 2, Color = 3 };
ENGINE_ENUM(ScoringType, None, Ressemblance, Art, Color)

class Step : public engine::Behaviour {
  ENGINE_FIELDS(Step, FIELD(scoringType), FIELD(useRotateOnDrag), FIELD(rotateSettings), FIELD(showProgress),
                FIELD(autoMoveToNextStepDelay), FIELD(camBlendDurationMult), FIELD(camSnapIn), FIELD(camSnapOut),
                FIELD(disableEnvColliders))

 public:
  const char* TypeName() const override { return "Step"; }

  // The items jiggle when a step asks them to (a remote tunable).
  static bool JiggleEnabled;

  ScoringType scoringType = ScoringType::None;
  // The shared rotate-on-drag controller is on while this step is active.
  bool useRotateOnDrag = true;
  // Handed to that controller on activation, by reference.
  RotateOnDragBase::Settings rotateSettings;
  bool showProgress = true;
  // Seconds before the step moves on by itself.
  float autoMoveToNextStepDelay = 0.0f;
  // Factor on the sequencer's blend duration when blending into this step.
  float camBlendDurationMult = 1.0f;
  bool camSnapIn = false;
  bool camSnapOut = false;
  // The environment scene's colliders are off while the step runs.
  bool disableEnvColliders = false;

  // Raised by Reset (and by overrides of Reset, through CallResetCallback).
  engine::Event<> OnReset;

  // --- the operations the sequencer calls ---
  // Takes the level and the item root. Overrides call this first.
  virtual void InitWith(Level* level, const Level::Override* levelOverride, engine::GameObject* root);
  // Progress from 0 to 1.
  virtual float GetProgression() = 0;
  // A score from 0 to 100, or -1 when the step is not rated.
  virtual int GetScore() = 0;
  virtual void DisableUI() {}
  // Marks the step complete and switches the environment colliders back on.
  virtual void Complete();
  // The camera blend into this step has ended.
  virtual void CameraBlendDone() {}
  // False makes the sequencer skip this step.
  virtual bool AcceptsActivation(engine::GameObject* /*root*/) { return true; }
  // True lets the sequencer move on once the progress reaches 1.
  virtual bool GoesAutomaticallyToNextStep() { return false; }
  // While false the sequencer waits before leaving the step.
  virtual bool CanGoToNextStepNow() { return true; }
  // False hides the Next button.
  virtual bool AllowsToGoToNextStep() { return true; }
  // Called on every step when the sequence ends.
  virtual void AllStepsFinished() {}
  virtual void Reset() { CallResetCallback(); }

  bool isComplete() const { return complete; }
  void CallResetCallback() { OnReset.Raise(); }
  // Jiggles `t` (or, without it, the jiggle's own transform).
  void Jiggle(engine::Transform* t = nullptr);
  void ResetJiggleTransform();
  // The object's name trimmed, without "KEEPMEDISABLED", "DONTAPPLY" and
  // "_", in lower case (the tool name of analytics).
  std::string GetReadableName() const;

  // A step stops its routines and delayed calls when it is disabled, and
  // gives back the environment colliders it switched off (also when it was
  // left without completing). Overrides call these.
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Step() = default;
  Step(const Step& other) = default;

  // Switches back on the colliders this step switched off, and forgets them.
  void RestoreEnvColliders();

  bool wasEnabled = false;
  engine::Ref<Level> level;
  // The active override of the level's list entry (it lives in the game
  // manager's list), or null.
  const Level::Override* levelOverride = nullptr;
  engine::Ref<engine::GameObject> root;
  engine::Ref<RotateOnDragBase> rotateOnDrag;
  engine::Ref<engine::GameObject> rotationRoot;
  bool complete = false;
  engine::Ref<JiggleAnimation> jiggle;
  std::vector<engine::Ref<engine::Collider>> disabledEnvColliders;
};

}  // namespace Game
