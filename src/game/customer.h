// Customer: the character at the counter: walks to a point, says goodbye or
// refuses, reacts with happy, neutral or unhappy idles, and turns its body
// toward where it goes or looks. Its animations come from AnimPlayer.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math/plane.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "game/anim_player.h"

class Customer : public AnimPlayer {
 public:
  enum class State { Idle = 0, Walking = 1, Neutral = 2, Happy = 3, Unhappy = 4, SayingBye = 5 };
  ENGINE_NESTED_ENUM(State, Idle, Walking, Neutral, Happy, Unhappy, SayingBye)

 private:
  ENGINE_COMPONENT(Customer)
  ENGINE_FIELDS(Customer, FIELD_BASE(AnimPlayer), FIELD(walkingAnimState), FIELD(walkingSpeed),
                FIELD(walkingReachDistance), FIELD(sayingByeAnimState), FIELD(sayingByeAnimDuration),
                FIELD(refusedAnimState), FIELD(rotationSlerpSpeed))

 public:
  std::string walkingAnimState = "Walking";
  float walkingSpeed = 5.1f;
  float walkingReachDistance = 0.25f;
  std::string sayingByeAnimState = "Bye";
  // Seconds of the goodbye before walking out, divided by SayingByeSpeedup.
  float sayingByeAnimDuration = 0.75f;
  std::string refusedAnimState = "Refused";
  // Share of the remaining turn done each frame.
  float rotationSlerpSpeed = 0.1f;
  // The level the customer was created for.
  int level = 0;

  // Set from the remote value "byespeed".
  static inline float SayingByeSpeedup = 2.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void SetState(State newState, bool force);
  void WalkTo(const engine::Vector3& target, bool force, std::function<void()> onArrived);
  void SayBye(const engine::Vector3& target, bool refused, bool force, std::function<void()> onArrived);
  // Turns the body toward a point (at once with snap).
  void Lookat(const engine::Vector3& target, bool snap);
  void GoToIdle(bool force) { SetState(State::Idle, force); }
  bool isIdle() const { return state == State::Idle; }
  bool isWalking() const { return state == State::Walking; }
  State GetState() const { return state; }
  float GetStateChangeTime() const { return stateChangeTime; }
  static engine::Vector3 OnlyXZ(engine::Vector3 v) {
    v.y = 0.0f;
    return v;
  }

 private:
  State state = State::Idle;
  engine::Quaternion targetRotation = engine::Quat::Identity();
  engine::Vector3 targetPosition{0.0f};
  engine::Plane targetPlane;
  std::function<void()> OnArrived;
  float stateChangeTime = 0.0f;
};
