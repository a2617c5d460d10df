/*
 * Plays named animator states and keeps a chain of random idles going. PlayIdle picks an idle by
 * weight and starts IdleCR, which plays it, waits and calls PlayIdle again. The idleRegistered
 * flag marks the chain as taken, so unforced requests are ignored until it is cleared.
 */
#include "game/anim_player.h"

#include "engine/anim/animator_controller.h"
#include "engine/core/random.h"
#include "support/helpers/helpers.h"

void AnimPlayer::Awake() {
  // Force is needed because the animator passed is already the stored one.
  if (anim) SetAnimator(anim.get(), true);
}

void AnimPlayer::OnEnable() {
  if (randomUpdateOnEnable && anim) {
    randomUpdateOnEnable = false;
    RandomMirror();
    anim->Update(engine::Random::Range(0.0f, 1.0f));
  }
  PlayIdle(Idle::Type::Idle, true, false, false);
}

void AnimPlayer::OnDisable() {
  StopAllCoroutines();
  playingIdleCoroutine = {};
  idleRegistered = false;
}

void AnimPlayer::SetAnimator(engine::Animator* animator, bool force) {
  if (animator == anim.get() && !force) return;
  anim = animator;
  if (!anim) return;
  defaultAnimSpeed = engine::Random::Range(minAnimatorSpeed, maxAnimatorSpeed);
  anim->speed = defaultAnimSpeed;
  if (isActiveAndEnabled()) {
    anim->Update(engine::Random::Range(0.0f, 1.0f));
    RandomMirror();
    randomUpdateOnEnable = false;
  } else {
    // The random start offset is put off until OnEnable.
    randomUpdateOnEnable = true;
  }
}

void AnimPlayer::RandomMirror() {
  if (!anim) return;
  for (const engine::AnimatorControllerParameter& p : anim->parameters()) {
    if (p.name != "mirror") continue;
    anim->SetBool("mirror", engine::Random::value() > 0.5f);
    return;
  }
}

const AnimPlayer::Idle* AnimPlayer::lastIdle() const {
  if (lastIdleIndex < 0 || lastIdleIndex >= static_cast<int>(idles.size())) return nullptr;
  return &idles[static_cast<std::size_t>(lastIdleIndex)];
}

void AnimPlayer::StopIdle() {
  if (idleRegistered) StopCoroutine(playingIdleCoroutine);
  playingIdleCoroutine = {};
  idleRegistered = false;
}

void AnimPlayer::PlayIdle(Idle::Type type, bool playNext, bool force, bool snap) {
  if (idleRegistered && !force) return;
  StopIdle();
  const Idle* last = lastIdle();
  // Excludes the last idle if it may not repeat: with index 2 played last, avoid is 2 and its
  // weight becomes 0.
  const int avoid = last && last->type == type && last->playMaxOnce ? lastIdleIndex : -1;
  int index = 0;
  const int pick = Nivo::Helpers::Helpers::RandomIndex(idles, [&](const Idle& idle) {
    // The index comes from counting calls, so it relies on one call per idle, in order.
    const int i = index++;
    return idle.type != type || i == avoid ? 0 : idle.weight;
  });
  idleRegistered = true;
  if (pick < 0) return;  // nothing to play: stays registered until forced or disabled
  playingIdleCoroutine = StartCoroutine(IdleCR(pick, type, playNext, force, snap));
}

engine::Routine AnimPlayer::IdleCR(int idle, Idle::Type type, bool playNext, bool force, bool snap) {
  // A copy, since idles may change during the wait.
  const Idle chosen = idles[static_cast<std::size_t>(idle)];
  PlayAnim(chosen.stateName, idleTransitionDuration, force, 0.0f, false, snap);
  lastIdleIndex = idle;
  // The chain stays registered here, so a single idle blocks unforced ones until StopIdle or
  // disabling.
  if (!playNext) co_return;
  co_await engine::WaitForSeconds(engine::Random::Range(chosen.minDuration, chosen.maxDuration));
  // Cleared first, so that PlayIdle passes its check and StopIdle does not stop this very
  // coroutine.
  playingIdleCoroutine = {};
  idleRegistered = false;
  PlayIdle(type, true, false, snap);
}

void AnimPlayer::PlayAnim(const std::string& toPlay, float transitionDuration, bool force, float timeOffset,
                          bool stopIdleCoroutine, bool snap) {
  if (toPlay.empty() || (toPlay == playingAnim && !force)) return;
  // -1 asks for the default duration.
  if (transitionDuration == -1.0f) transitionDuration = animTransitionDuration;
  if (stopIdleCoroutine) StopIdle();
  if (anim) {
    if (transitionDuration > 0.0f && !snap)
      anim->CrossFadeInFixedTime(toPlay, transitionDuration, animLayer, timeOffset);
    else
      anim->Play(toPlay, animLayer, timeOffset);
  }
  // Stored even without an animator, so repeating the name unforced does nothing.
  playingAnim = toPlay;
}
