// AnimPlayer: plays named animator states on a character and keeps it alive
// between actions with weighted random idles of a requested kind. The
// customer at the counter is one.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"

class AnimPlayer : public engine::Behaviour {
 public:
  // One idle of the repertoire.
  struct Idle {
    enum class Type { Idle = 0, Unhappy = 1, Happy = 2, Neutral = 3 };
    ENGINE_NESTED_ENUM(Type, Idle, Unhappy, Happy, Neutral)
    ENGINE_FIELDS(Idle, FIELD(type), FIELD(stateName), FIELD(minDuration), FIELD(maxDuration), FIELD(weight),
                  FIELD(playMaxOnce))

   public:
    Type type = Type::Idle;
    std::string stateName;
    // Seconds it plays before the next pick.
    float minDuration = 1.0f;
    float maxDuration = 2.0f;
    int weight = 1;
    // Never picked twice in a row.
    bool playMaxOnce = false;
  };

 private:
  ENGINE_COMPONENT(AnimPlayer)
  ENGINE_FIELDS(AnimPlayer, FIELD(anim), FIELD(animLayer), FIELD(animTransitionDuration), FIELD(idleTransitionDuration),
                FIELD(minAnimatorSpeed), FIELD(maxAnimatorSpeed), FIELD(idles))

 public:
  engine::Ref<engine::Animator> anim;
  int animLayer = 0;
  float animTransitionDuration = 0.2f;
  float idleTransitionDuration = 0.5f;
  float minAnimatorSpeed = 1.0f;
  float maxAnimatorSpeed = 1.0f;
  std::vector<Idle> idles;

  // The state played last, and the animator speed drawn last.
  std::string playingAnim;
  float defaultAnimSpeed = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Takes an animator with a random speed; advances it by a random second
  // and mirrors it at random now when active, else at the next enabling.
  void SetAnimator(engine::Animator* animator, bool force);
  // Plays idles of `type` one after another (with playNext); ignored while
  // one is registered unless forced.
  void PlayIdle(Idle::Type type, bool playNext, bool force, bool snap);
  // Cross-fades to `toPlay` (-1: animTransitionDuration); nothing when it
  // already plays, unless forced.
  void PlayAnim(const std::string& toPlay, float transitionDuration = -1.0f, bool force = false,
                float timeOffset = 0.0f, bool stopIdleCoroutine = true, bool snap = false);
  // Sets the animator's "mirror" parameter, when it has one, at random.
  void RandomMirror();

  // The idle played last, null before any.
  const Idle* lastIdle() const;
  // An idle routine is registered (it may have ended without a pick).
  bool hasIdleCoroutine() const { return idleRegistered; }

 private:
  engine::Routine IdleCR(int idle, Idle::Type type, bool playNext, bool force, bool snap);
  void StopIdle();

  engine::Coroutine playingIdleCoroutine;
  bool idleRegistered = false;
  int lastIdleIndex = -1;
  bool randomUpdateOnEnable = false;
};
