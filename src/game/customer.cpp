/*
 * Drives the customer as a small state machine. SetState picks the animation and stamps the time,
 * while Update moves the body, ends the goodbye and turns toward targetRotation. SayBye leads into
 * WalkTo with the same target and callback, and arrival returns to Idle before the callback runs.
 */
#include "game/customer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void Customer::Awake() {
  AnimPlayer::Awake();
  targetPosition.y = transform()->position().y;
  // Starting from the current facing keeps Update from turning the body before anyone asks for it.
  targetRotation = transform()->rotation();
}

void Customer::OnEnable() {
  AnimPlayer::OnEnable();
  // The state starts as Idle, so without force SetState would return early and no idle would play.
  SetState(State::Idle, true);
}

void Customer::SetState(State newState, bool force) {
  if (newState == state && !force) return;
  switch (newState) {
    case State::Idle: PlayIdle(Idle::Type::Idle, true, true, force); break;
    case State::Walking: PlayAnim(walkingAnimState, -1.0f, false, 0.0f, true, false); break;
    case State::Neutral: PlayIdle(Idle::Type::Neutral, true, true, false); break;
    case State::Happy: PlayIdle(Idle::Type::Happy, true, true, false); break;
    case State::Unhappy: PlayIdle(Idle::Type::Unhappy, true, true, false); break;
    // SayBye sets this state and plays its animation itself, since it must choose between goodbye
    // and refusal.
    case State::SayingBye: break;
  }
  if (newState != state) engine::Debug::Log("Customer " + gameObject()->name() + ": " + std::string(engine::EnumName(newState)));
  stateChangeTime = engine::Time::time();
  state = newState;
}

void Customer::WalkTo(const engine::Vector3& target, bool force, std::function<void()> onArrived) {
  // A callback still pending from an earlier walk is dropped without being called.
  OnArrived = std::move(onArrived);
  targetPosition = target;
  const engine::Vector3 toTarget = target - transform()->position();
  const float length = engine::Vec3::Magnitude(toTarget);
  // The plane passes through the target and faces along the walk, so crossing it means the target
  // was passed. A zero-length walk has no direction and uses forward.
  targetPlane = engine::Plane(length > 0.0f ? toTarget / length : engine::Vec3::forward, target);
  SetState(State::Walking, force);
}

void Customer::SayBye(const engine::Vector3& target, bool refused, bool force, std::function<void()> onArrived) {
  OnArrived = std::move(onArrived);
  targetPosition = target;
  if (state != State::SayingBye)
    engine::Debug::Log("Customer " + gameObject()->name() + ": SayingBye" + (refused ? " (refused)" : ""));
  if (state != State::SayingBye || force) stateChangeTime = engine::Time::time();
  state = State::SayingBye;
  PlayAnim(refused ? refusedAnimState : sayingByeAnimState, -1.0f, false, 0.0f, true, false);
}

void Customer::Lookat(const engine::Vector3& target, bool snap) {
  const engine::Vector3 dir = OnlyXZ(target - transform()->position());
  // A target straight above or below gives no horizontal direction to face.
  if (engine::Vec3::SqrMagnitude(dir) <= 0.0f) return;
  targetRotation = engine::Quat::LookRotation(dir);
  if (snap) transform()->set_rotation(targetRotation);
}

void Customer::Update() {
  engine::Transform* t = transform();
  if (state == State::SayingBye &&
      engine::Time::time() - stateChangeTime >= sayingByeAnimDuration / SayingByeSpeedup) {
    WalkTo(targetPosition, false, std::move(OnArrived));
  } else if (state == State::Walking) {
    const engine::Vector3 position = t->position();
    const engine::Vector3 d = OnlyXZ(targetPosition - position);
    const float distance = engine::Vec3::Magnitude(d);
    bool arrived = true;
    if (distance > walkingReachDistance) {
      const engine::Vector3 dir = d / distance;
      const engine::Vector3 moved = position + dir * walkingSpeed * engine::Time::deltaTime();
      t->set_position(moved);
      targetRotation = engine::Quat::LookRotation(dir);
      // Catches a long frame stepping over the reach distance: at 5.1 units per second, 0.1
      // seconds moves 0.51, twice the 0.25 radius.
      arrived = !targetPlane.SameSide(position, moved);
    }
    if (arrived) {
      t->set_position(targetPosition);
      SetState(State::Idle, false);
      // Moved out before the call, so a callback that starts a new walk can store its own
      // OnArrived without losing it.
      std::function<void()> done = std::move(OnArrived);
      OnArrived = nullptr;
      // The callback may destroy this customer: nothing of it is touched after.
      if (done) {
        done();
        return;
      }
    }
  }
  // The turn is per frame, not per second: at 0.1, a remaining 90 degrees shrinks to 81, then
  // 72.9.
  t->set_rotation(engine::Quat::Slerp(t->rotation(), targetRotation, rotationSlerpSpeed));
}
