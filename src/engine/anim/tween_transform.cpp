/*
 * Moves, turns, scales and shakes transforms in two ways. Plain moves and scales pass a getter and
 * a setter through TransformValue to the shared value tween. Rotations, jumps and vibrations need
 * more than one blended value, so each has its own TweenCore: a factory tests the transform, fills
 * in the core and hands it to Adopt, which registers it and files it under the transform. Startup
 * captures the starting pose and ApplyEased works out each pose from that start, not from the last
 * frame, so Startup has to run first and rounding errors do not build up.
 */
#include "engine/anim/tween_transform.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/tween_core.h"
#include "engine/anim/tween_target.h"
#include "engine/anim/tween_value.h"
#include "engine/anim/tween_vibration.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"

namespace engine::Tweens {

namespace {

using detail::TweenCore;

bool Usable(const Transform* transform, const char* what) {
  if (transform && !transform->destroyed()) return true;
  Debug::LogError(std::string("Tweens.") + what + ": the transform is " + (transform ? "destroyed" : "null"));
  return false;
}

// A value tween of a transform through two plain accessors.
template <class T, class Get, class Set>
Tween TransformValue(const char* what, Transform* transform, const T& to, float duration, Get get, Set set) {
  // Tested here first so that the log speaks of a transform; TargetValueTween repeats the test
  // with its own wording.
  if (!Usable(transform, what)) return Tween();
  return detail::TargetValueTween<T>(what, transform, to, duration, get, set);
}

// Registers a transform tween made here and files it under the transform.
Tween Adopt(const std::shared_ptr<TweenCore>& core, Transform* transform, float duration, const char* what) {
  // The transform is not tested here: Rotation, Punch, Shake and DOJump do so before they reach
  // this point.
  detail::RegisterNew(core, detail::SanitizeDuration(duration, what));
  Tween tween(core);
  tween.SetTarget(transform);
  return tween;
}

// Repeats a turn by scaling its angle about a fixed axis. Angles above 180 are taken the other way
// round, so a delta of 270 degrees counts as -90, and two times gives -180 rather than 540. Zero
// times skips the axis, which has no meaning for an empty turn.
Quaternion TurnedBy(const Quaternion& delta, int times) {
  if (times == 0) return Quat::Identity();
  float degrees = 0.0f;
  Vector3 axis;
  Quat::ToAngleAxis(delta, degrees, axis);
  if (degrees > 180.0f) degrees -= 360.0f;
  return Quat::AngleAxis(degrees * static_cast<float>(times), axis);
}

// --- rotations ---

class RotationTweener final : public TweenCore {
 public:
  // Decides which fields Startup reads: euler with mode, orientation, or lookAt with up.
  enum class Goal { Euler, Orientation, LookAt };

  Ref<Transform> transform;
  // Chooses local or world rotation for both the read in Startup and the write in ApplyEased; the
  // two must agree or the tween would jump on its first step.
  bool local = false;
  RotateMode mode = RotateMode::Fast;
  Goal goal = Goal::Euler;
  Vector3 euler{0.0f};             // Euler goal (or the angles added)
  Quaternion orientation{1, 0, 0, 0};  // orientation goal
  Vector3 lookAt{0.0f}, up{0.0f, 1.0f, 0.0f};

 protected:
  // Returns false when the transform is gone, before any start value is captured.
  bool Startup() override {
    Transform* t = transform.get();
    if (!t || TargetGone()) return false;
    startQ_ = local ? t->localRotation() : t->rotation();
    switch (goal) {
      case Goal::Orientation:
        // Multiplying on the right makes a relative goal a turn about the object's own axes as
        // they stand at the start.
        endQ_ = relative ? Quat::Normalize(startQ_ * orientation) : orientation;
        break;
      case Goal::LookAt:
        // Uses the world position at this moment, so a transform moved after the tween was made
        // still aims correctly; later moves do not change the goal.
        endQ_ = Quat::LookRotation(lookAt - t->position(), up);
        break;
      case Goal::Euler:
        if (mode == RotateMode::Fast) {
          endQ_ = relative ? Quat::Normalize(startQ_ * Quat::Euler(euler)) : Quat::Euler(euler);
        } else if (mode == RotateMode::FastBeyond360) {
          // Keeps angles rather than quaternions, because a quaternion cannot tell 720 degrees
          // from 0. The axis-add modes store no end at all: ApplyEased scales euler directly.
          startE_ = local ? t->localEulerAngles() : t->eulerAngles();
          endE_ = relative ? startE_ + euler : euler;
        }
        break;
    }
    return true;
  }

  // Here increments counts whole start-to-end changes to add on top of the eased part. Each branch
  // adds them in its own way, so that a new round carries on where the last one ended.
  void ApplyEased(int increments, float eased, float /*linear*/) override {
    Transform* t = transform.get();
    if (!t) return;
    Quaternion q;
    const bool slerp = goal != Goal::Euler || mode == RotateMode::Fast;
    if (slerp) {
      // Unclamped, so an ease that overshoots 1 swings past the goal and comes back.
      q = Quat::SlerpUnclamped(startQ_, endQ_, eased);
      // The delta times the start gives the end, so it must be applied on the left. With one
      // increment and eased at 0 this yields endQ_, exactly where the round before stopped.
      if (increments != 0) q = TurnedBy(endQ_ * Quat::Inverse(startQ_), increments) * q;
    } else {
      // With euler.y at 90, two increments and eased at 0.5, k is 2.5 and the axis-add modes turn
      // by 225 degrees in y.
      const float k = eased + static_cast<float>(increments);
      switch (mode) {
        case RotateMode::FastBeyond360: q = Quat::Euler(startE_ + (endE_ - startE_) * k); break;
        // The side of the product picks the axes: on the left the added turn is about the fixed
        // outer axes, on the right (the default case, LocalAxisAdd) about the object's own.
        case RotateMode::WorldAxisAdd: q = Quat::Euler(euler * k) * startQ_; break;
        default: q = startQ_ * Quat::Euler(euler * k); break;
      }
    }
    q = Quat::Normalize(q);
    if (local)
      t->set_localRotation(q);
    else
      t->set_rotation(q);
  }

  // Swaps the pair that ApplyEased will read for this goal and mode. Startup writes both values
  // again, so a swap made before it would be lost.
  bool SwapStartAndEnd() override {
    if (goal == Goal::Euler && mode == RotateMode::FastBeyond360) {
      std::swap(startE_, endE_);
      return true;
    }
    // The axis-add modes have a start and an amount but no stored end, so there is nothing to
    // swap.
    if (goal == Goal::Euler && mode != RotateMode::Fast) return false;
    std::swap(startQ_, endQ_);
    return true;
  }

 private:
  // The quaternion pair serves the slerped goals, and startQ_ is also the base of the axis-add
  // modes; the Euler pair below serves FastBeyond360.
  Quaternion startQ_{1, 0, 0, 0}, endQ_{1, 0, 0, 0};
  Vector3 startE_{0.0f}, endE_{0.0f};
};

Tween Rotation(const char* what, Transform* transform, float duration, bool local,
               const std::shared_ptr<RotationTweener>& core) {
  // A core built for an unusable transform is never registered and is freed when the caller
  // returns.
  if (!Usable(transform, what)) return Tween();
  core->transform = transform;
  core->local = local;
  return Adopt(core, transform, duration, what);
}

Tween EulerRotation(const char* what, Transform* transform, const Vector3& euler, float duration, RotateMode mode,
                    bool local) {
  auto core = std::make_shared<RotationTweener>();
  core->goal = RotationTweener::Goal::Euler;
  core->euler = euler;
  core->mode = mode;
  // The axis-add modes add angles: they are relative by nature.
  core->relative = mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd;
  return Rotation(what, transform, duration, local, core);
}

// --- jumps ---

class JumpTweener final : public TweenCore {
 public:
  Ref<Transform> transform;
  Vector3 to{0.0f};
  // Height of each hop above the straight path, in world units along y; a negative value dips
  // below it.
  float power = 0.0f;
  int jumps = 1;

 protected:
  // The start is a world position, and a relative goal becomes an absolute end here, so ApplyEased
  // need not know the difference.
  bool Startup() override {
    Transform* t = transform.get();
    if (!t || TargetGone()) return false;
    start_ = t->position();
    end_ = relative ? start_ + to : to;
    return true;
  }
  void ApplyEased(int increments, float eased, float linear) override {
    Transform* t = transform.get();
    if (!t) return;
    // Increments shift the path by whole trips: from 0 to 4 with two increments and eased at 0.5
    // gives 4 * 2.5 = 10.
    Vector3 p = start_ + (end_ - start_) * (eased + static_cast<float>(increments));
    // Even hops on the uneased time: each a parabola of height `power`.
    float hop = linear * static_cast<float>(jumps);
    // Keeps the fraction within the current hop. With 3 jumps and linear at 0.5, hop goes from 1.5
    // to 0.5 and the lift is 4 * 0.5 * 0.5 = 1 times power, the top of the second hop.
    hop -= std::floor(hop);
    // Pins the landing to the path, with no lift left over at or beyond the end.
    if (linear >= 1.0f) hop = 0.0f;
    p.y += power * 4.0f * hop * (1.0f - hop);
    t->set_position(p);
  }
  bool SwapStartAndEnd() override {
    std::swap(start_, end_);
    return true;
  }

 private:
  Vector3 start_{0.0f}, end_{0.0f};
};

// --- punches and shakes ---

class VibrationTweener final : public TweenCore {
 public:
  enum class Part { Position, Rotation, Scale };

  Ref<Transform> transform;
  Part part = Part::Position;
  // Offsets from the starting pose, not absolute poses; for a rotation they are Euler angles.
  std::vector<Vector3> waypoints;

  // Runs for a killed tween while a handle may still hold the core, so the waypoints are given up
  // here rather than in the destructor.
  void ReleaseResources() override {
    waypoints.clear();
    waypoints.shrink_to_fit();
    TweenCore::ReleaseResources();
  }

 protected:
  bool Startup() override {
    Transform* t = transform.get();
    if (!t || TargetGone()) return false;
    startV_ = part == Part::Position ? t->localPosition() : t->localScale();
    startQ_ = t->localRotation();
    return true;
  }
  // Adds the sampled offset to the captured start, so offsets never pile up from frame to frame.
  // Increments are ignored: there is no travel from start to end that a further round could
  // extend.
  void ApplyEased(int /*increments*/, float eased, float /*linear*/) override {
    Transform* t = transform.get();
    if (!t) return;
    const Vector3 offset = detail::SampleWaypoints(waypoints, eased);
    switch (part) {
      case Part::Position: t->set_localPosition(startV_ + offset); break;
      case Part::Scale: t->set_localScale(startV_ + offset); break;
      case Part::Rotation: t->set_localRotation(Quat::Normalize(startQ_ * Quat::Euler(offset))); break;
    }
  }

 private:
  Vector3 startV_{0.0f};
  Quaternion startQ_{1, 0, 0, 0};
};

Tween Vibration(const char* what, Transform* transform, float duration, VibrationTweener::Part part,
                std::vector<Vector3> waypoints) {
  auto core = std::make_shared<VibrationTweener>();
  core->transform = transform;
  core->part = part;
  core->waypoints = std::move(waypoints);
  return Adopt(core, transform, duration, what);
}

// The test comes before the waypoints are built, as Vibration makes none of its own.
Tween Punch(const char* what, Transform* transform, const Vector3& punch, float duration, int vibrato,
            float elasticity, VibrationTweener::Part part) {
  if (!Usable(transform, what)) return Tween();
  return Vibration(what, transform, duration, part, detail::PunchWaypoints(punch, duration, vibrato, elasticity));
}

Tween Shake(const char* what, Transform* transform, float duration, const Vector3& strength, int vibrato,
            float randomness, bool fadeOut, VibrationTweener::Part part) {
  // Testing first also means that a null or destroyed transform draws no random jolts, which
  // leaves the sequence of a seeded run undisturbed.
  if (!Usable(transform, what)) return Tween();
  return Vibration(what, transform, duration, part,
                   detail::ShakeWaypoints(strength, duration, vibrato, randomness, fadeOut));
}

}  // namespace

// --- moves ---

Tween DOMove(Transform* transform, const Vector3& to, float duration) {
  return TransformValue<Vector3>(
      "DOMove", transform, to, duration, [](const Transform& t) { return t.position(); },
      [](Transform& t, const Vector3& v) { t.set_position(v); });
}

Tween DOLocalMove(Transform* transform, const Vector3& to, float duration) {
  return TransformValue<Vector3>(
      "DOLocalMove", transform, to, duration, [](const Transform& t) { return t.localPosition(); },
      [](Transform& t, const Vector3& v) { t.set_localPosition(v); });
}

namespace {
template <int Axis>
Tween MoveAxis(const char* what, Transform* transform, float to, float duration) {
  return TransformValue<float>(
      what, transform, to, duration, [](const Transform& t) { return t.position()[Axis]; },
      [](Transform& t, float v) {
        // Reads the whole position again on each write and replaces one component, so DOMoveX and
        // DOMoveY can run together on one transform without undoing each other.
        Vector3 p = t.position();
        p[Axis] = v;
        t.set_position(p);
      });
}
template <int Axis>
Tween LocalMoveAxis(const char* what, Transform* transform, float to, float duration) {
  return TransformValue<float>(
      what, transform, to, duration, [](const Transform& t) { return t.localPosition()[Axis]; },
      [](Transform& t, float v) {
        Vector3 p = t.localPosition();
        p[Axis] = v;
        t.set_localPosition(p);
      });
}
}  // namespace

Tween DOMoveX(Transform* transform, float to, float duration) { return MoveAxis<0>("DOMoveX", transform, to, duration); }
Tween DOMoveY(Transform* transform, float to, float duration) { return MoveAxis<1>("DOMoveY", transform, to, duration); }
Tween DOMoveZ(Transform* transform, float to, float duration) { return MoveAxis<2>("DOMoveZ", transform, to, duration); }
Tween DOLocalMoveX(Transform* transform, float to, float duration) {
  return LocalMoveAxis<0>("DOLocalMoveX", transform, to, duration);
}
Tween DOLocalMoveY(Transform* transform, float to, float duration) {
  return LocalMoveAxis<1>("DOLocalMoveY", transform, to, duration);
}
Tween DOLocalMoveZ(Transform* transform, float to, float duration) {
  return LocalMoveAxis<2>("DOLocalMoveZ", transform, to, duration);
}

// --- rotations ---

Tween DORotate(Transform* transform, const Vector3& toEuler, float duration, RotateMode mode) {
  return EulerRotation("DORotate", transform, toEuler, duration, mode, false);
}

Tween DOLocalRotate(Transform* transform, const Vector3& toEuler, float duration, RotateMode mode) {
  return EulerRotation("DOLocalRotate", transform, toEuler, duration, mode, true);
}

Tween DORotateQuaternion(Transform* transform, const Quaternion& to, float duration) {
  auto core = std::make_shared<RotationTweener>();
  core->goal = RotationTweener::Goal::Orientation;
  // Accepts a goal of another length: (2, 0, 0, 0) becomes (1, 0, 0, 0), so the slerp runs between
  // unit rotations.
  core->orientation = Quat::Normalize(to);
  return Rotation("DORotateQuaternion", transform, duration, false, core);
}

Tween DOLocalRotateQuaternion(Transform* transform, const Quaternion& to, float duration) {
  auto core = std::make_shared<RotationTweener>();
  core->goal = RotationTweener::Goal::Orientation;
  core->orientation = Quat::Normalize(to);
  return Rotation("DOLocalRotateQuaternion", transform, duration, true, core);
}

// Stores the point and not a direction, which Startup works out. It must run as a world rotation,
// since both the point and the position it is measured from are in world space.
Tween DOLookAt(Transform* transform, const Vector3& towards, float duration, const Vector3& up) {
  auto core = std::make_shared<RotationTweener>();
  core->goal = RotationTweener::Goal::LookAt;
  core->lookAt = towards;
  core->up = up;
  return Rotation("DOLookAt", transform, duration, false, core);
}

// --- scale ---

Tween DOScale(Transform* transform, const Vector3& to, float duration) {
  return TransformValue<Vector3>(
      "DOScale", transform, to, duration, [](const Transform& t) { return t.localScale(); },
      [](Transform& t, const Vector3& v) { t.set_localScale(v); });
}

// The one number fills all three axes, so an uneven scale ends up uniform.
Tween DOScale(Transform* transform, float to, float duration) { return DOScale(transform, Vector3(to), duration); }

// --- jump ---

Tween DOJump(Transform* transform, const Vector3& to, float jumpPower, int numJumps, float duration) {
  if (!Usable(transform, "DOJump")) return Tween();
  auto core = std::make_shared<JumpTweener>();
  core->transform = transform;
  core->to = to;
  // An infinite or NaN power would spoil y on every step; with 0 the jump becomes a straight move.
  core->power = std::isfinite(jumpPower) ? jumpPower : 0.0f;
  // Zero or negative counts become one hop.
  core->jumps = numJumps < 1 ? 1 : numJumps;
  return Adopt(core, transform, duration, "DOJump");
}

// --- punches ---

Tween DOPunchPosition(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch("DOPunchPosition", transform, punch, duration, vibrato, elasticity, VibrationTweener::Part::Position);
}
Tween DOPunchRotation(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch("DOPunchRotation", transform, punch, duration, vibrato, elasticity, VibrationTweener::Part::Rotation);
}
Tween DOPunchScale(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Punch("DOPunchScale", transform, punch, duration, vibrato, elasticity, VibrationTweener::Part::Scale);
}

// --- shakes ---

Tween DOShakePosition(Transform* transform, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
  // The single strength is spread over all three axes; the Vector3 argument selects the overload
  // below, which does the work.
  return DOShakePosition(transform, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween DOShakePosition(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  return Shake("DOShakePosition", transform, duration, strength, vibrato, randomness, fadeOut,
               VibrationTweener::Part::Position);
}
Tween DOShakeRotation(Transform* transform, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
  return DOShakeRotation(transform, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween DOShakeRotation(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                      bool fadeOut) {
  return Shake("DOShakeRotation", transform, duration, strength, vibrato, randomness, fadeOut,
               VibrationTweener::Part::Rotation);
}
Tween DOShakeScale(Transform* transform, float duration, float strength, int vibrato, float randomness,
                   bool fadeOut) {
  return DOShakeScale(transform, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween DOShakeScale(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                   bool fadeOut) {
  return Shake("DOShakeScale", transform, duration, strength, vibrato, randomness, fadeOut,
               VibrationTweener::Part::Scale);
}

}  // namespace engine::Tweens
