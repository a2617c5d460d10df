/*
 * Runs a list of steps one at a time. Play activates the current one; after that LateUpdate, for a
 * finished step that moves on by itself, or the Next button calls GoToNextStep, which starts
 * GoToNextStepCR. That coroutine completes the current step, waits until it may be left, advances
 * currentStep past refusing steps and hands over to ActivateStep, or to FinishUp after the last
 * one. isGoingToNextStep spans the move and keeps a second one from starting. Camera blends run in
 * a coroutine of their own beside the new step.
 */
#include "game/steps.h"

#include <cstdio>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/camera_blend.h"
#include "support/pause/pause.h"

// Gives null past either end as well as for an empty entry; callers rely on this when they ask for
// currentStep + 1 on the last step.
Game::Step* Steps::StepAt(int index) const {
  if (index < 0 || index >= static_cast<int>(steps.size())) return nullptr;
  return steps[static_cast<std::size_t>(index)].get();
}

Game::Step* Steps::GetCurrentStep() const { return StepAt(currentStep); }

void Steps::Awake() {
  // Read before Play lets a step turn the item; ActivateStep goes back to this rotation.
  if (rotateOnDrag) defaultRotateOnDragRotation = rotateOnDrag->transform()->localRotation();
  for (const auto& step : steps)
    if (step) step->gameObject()->SetActive(false);
}

void Steps::InitWith(Level* newLevel, const Level::Override* newOverride) {
  level = newLevel;
  levelOverride = newOverride;
  OnInit.Raise(this);
}

void Steps::Play() {
  if (steps.empty()) engine::Debug::LogError("Steps has no steps to play: " + gameObject()->name());
  ActivateStep(currentStep, true);
  started = true;
}

void Steps::ActivateStep(int index, bool init) {
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    Game::Step* step = StepAt(i);
    if (!step) continue;
    if (i != index) {
      step->gameObject()->SetActive(false);
      continue;
    }
    // Set inside the loop, so an index out of range or an empty entry switches the other steps off
    // but leaves currentStep as it was.
    currentStep = index;
    step->gameObject()->SetActive(true);
    if (rotateOnDrag) {
      rotateOnDrag->set_enabled(step->useRotateOnDrag);
      rotateOnDrag->InvalidateDrag();
      if (rotateOnDrag->enabled()) {
        rotateOnDrag->BeginStep(step, step->rotateSettings, defaultRotateOnDragRotation);
      } else {
        engine::Transform* turned = rotateOnDrag->transform();
        engine::Tweens::DOLocalRotate(turned, engine::Quat::EulerAngles(defaultRotateOnDragRotation),
                                      defaultRotationDuration)
            .SetEase(defaultRotationEase)
            .SetTarget(turned);
      }
    }
    // Comes after activation and BeginStep, so InitWith finds the object switched on and the
    // rotation controller already set up.
    if (init) step->InitWith(level.get(), levelOverride, root.get());
  }
  if (Game::Step* active = StepAt(index))
    engine::Debug::Log("Step " + std::to_string(index) + " activated: " + active->gameObject()->name());
  OnStepActivated.Raise(this, index);
}

void Steps::GoToNextStep(float delay, bool callNextStepCallback) {
  if (isGoingToNextStep) {
    engine::Debug::LogWarning("Already going to next step for: " + gameObject()->name() + " ignoring");
    return;
  }
  Game::Step* current = GetCurrentStep();
  Game::Step* following = StepAt(currentStep + 1);
  if (callNextStepCallback && OnNextStep.HasListeners() && following)
    OnNextStep.Raise(current && current->GetProgression() >= 1.0f, following);
  StopAllCoroutines();
  StartCoroutine(GoToNextStepCR(delay));
}

engine::Routine Steps::GoToNextStepCR(float delay) {
  isGoingToNextStep = true;
  engine::Ref<Game::Step> current = GetCurrentStep();
  if (current) current->DisableUI();
  if (delay > 0.0f) co_await engine::WaitForSeconds(delay);

  engine::Ref<engine::Camera> previousCamera =
      current ? current->GetComponentInChildren<engine::Camera>(true) : nullptr;
  // Complete runs before the wait, so a step can start something there and hold the sequencer
  // through CanGoToNextStepNow.
  if (current) current->Complete();
  while (current && (!current->CanGoToNextStepNow() || Pause::isPaused())) co_await engine::NextFrame{};

  OnStepDeactivated.Raise(this, currentStep);
  if (current) current->gameObject()->SetActive(false);

  // An empty list fails isLastStep (0 + 1 is not 0), so it is tested apart; the skipping loop
  // below ends only at the last index and would not stop from beyond it.
  if (isLastStep() || steps.empty() || currentStep >= static_cast<int>(steps.size())) {
    FinishUp();
    co_return;
  }

  // With four steps, leaving 1 while 2 refuses lands on 3; an empty entry counts as refusing.
  ++currentStep;
  // The last step is taken without asking it.
  while (!isLastStep() && !(StepAt(currentStep) && StepAt(currentStep)->AcceptsActivation(root.get())))
    ++currentStep;

  Game::Step* next = StepAt(currentStep);
  Game::Step* beforeNext = StepAt(currentStep - 1);
  engine::Camera* nextCamera = next ? next->GetComponentInChildren<engine::Camera>(true) : nullptr;
  if (camerasBlendDuration > 0.0f && previousCamera && nextCamera && !next->camSnapIn &&
      !(beforeNext && beforeNext->camSnapOut)) {
    // Both poses are copied up front because BlendCR writes into the next step's own camera,
    // overwriting the pose it is heading for.
    CameraSettings from = CameraBlender::CaptureSettings(previousCamera.get());
    CameraSettings to = CameraBlender::CaptureSettings(nextCamera);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(camerasBlendDuration * next->camBlendDurationMult));
    engine::Debug::Log("Camera blend into step " + std::to_string(currentStep) + ": " + next->gameObject()->name() +
                       " over " + seconds + " s");
    StartCoroutine(BlendCR(nextCamera, from, to, next->camBlendDurationMult));
  }

  ActivateStep(currentStep, true);
  isGoingToNextStep = false;
}

engine::Routine Steps::BlendCR(engine::Ref<engine::Camera> cam, CameraSettings from, CameraSettings to,
                               float factor) {
  const float t0 = engine::Time::time();
  const float duration = camerasBlendDuration * factor;
  while (cam) {
    // A blend of no length snaps to its end.
    const float s = duration > 0.0f ? engine::Mathf::Clamp01((engine::Time::time() - t0) / duration) : 1.0f;
    // Eases out: halfway in time, s = 0.5 gives e = 1 - 0.25 = 0.75. Both reach 1 together, which
    // ends the blend.
    const float e = 1.0f - (1.0f - s) * (1.0f - s);
    CameraBlender::LerpSettings(from, to, cam.get(), e);
    if (e >= 1.0f) {
      Game::Step* current = GetCurrentStep();
      engine::Debug::Log("Camera blend done: " + (current ? current->gameObject()->name() : std::string("no step")));
      if (current) current->CameraBlendDone();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void Steps::LateUpdate() {
  if (!started || currentStep < 0 || isGoingToNextStep) return;
  Game::Step* current = GetCurrentStep();
  if (!current || !current->GoesAutomaticallyToNextStep() || current->GetProgression() < 1.0f) return;
  // The step that follows is taken now: with no delay the move may be done
  // before GoToNextStep returns.
  engine::Ref<Game::Step> following = StepAt(currentStep + 1);
  const bool hasFollowing = static_cast<bool>(following);
  // False keeps OnNextStep quiet; an automatic move is reported through OnAutoMoveToNextStep
  // instead.
  GoToNextStep(current->autoMoveToNextStepDelay, false);
  if (hasFollowing) OnAutoMoveToNextStep.Raise(following.get());
}

void Steps::FinishUp() {
  for (const auto& step : steps)
    if (step) step->AllStepsFinished();
  OnFinished.Raise(this);
  if (rotateOnDrag) rotateOnDrag->set_enabled(false);
  set_enabled(false);
}

void Steps::OnDisable() {
  // FinishUp gets here by disabling the component, which clears the flag that GoToNextStepCR
  // leaves set when it ends the sequence.
  isGoingToNextStep = false;
  StopAllCoroutines();
  OnDisabled.Raise(this);
}
