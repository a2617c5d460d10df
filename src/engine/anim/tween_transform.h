// Tween shortcuts for transforms: moves, rotations, look-at, scales, jumps,
// punches and shakes. Each tween is filed under the transform (its target),
// so Tweens::Kill / Complete / IsTweening(transform) reach it, and it dies
// quietly with the transform. A null or destroyed transform logs an error
// and gives an empty handle (whose calls do nothing).
#pragma once

#include "engine/anim/tween.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"

namespace engine::Tweens {

// --- moves (world position, or local position for the Local forms) ---
Tween DOMove(Transform* transform, const Vector3& to, float duration);
Tween DOLocalMove(Transform* transform, const Vector3& to, float duration);
// One axis only: the other axes stay free for other tweens.
Tween DOMoveX(Transform* transform, float to, float duration);
Tween DOMoveY(Transform* transform, float to, float duration);
Tween DOMoveZ(Transform* transform, float to, float duration);
Tween DOLocalMoveX(Transform* transform, float to, float duration);
Tween DOLocalMoveY(Transform* transform, float to, float duration);
Tween DOLocalMoveZ(Transform* transform, float to, float duration);

// --- rotations, to Euler angles in degrees (see RotateMode) ---
Tween DORotate(Transform* transform, const Vector3& toEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* transform, const Vector3& toEuler, float duration,
                    RotateMode mode = RotateMode::Fast);
// To an orientation, the shortest way.
Tween DORotateQuaternion(Transform* transform, const Quaternion& to, float duration);
Tween DOLocalRotateQuaternion(Transform* transform, const Quaternion& to, float duration);
// Turns until +z points at `towards` (world), with `up` as the up hint; the
// direction is taken when the tween starts.
Tween DOLookAt(Transform* transform, const Vector3& towards, float duration, const Vector3& up = Vec3::up);

// --- local scale ---
Tween DOScale(Transform* transform, const Vector3& to, float duration);
Tween DOScale(Transform* transform, float to, float duration);

// --- jump: to `to` (world) along `numJumps` hops of height `jumpPower`
// above the straight line; the ease shapes the travel, the hops stay even.
Tween DOJump(Transform* transform, const Vector3& to, float jumpPower, int numJumps, float duration);

// --- punches: a kick by `punch` that swings back and forth with shrinking
// swings and ends exactly where it started. `vibrato` is the number of swings
// per second; `elasticity` (0..1) how far the swings go past the start
// (0: never, 1: as far as the kick). Position (local), rotation (local Euler
// degrees, about the object's own axes) and local scale.
Tween DOPunchPosition(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
Tween DOPunchRotation(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
Tween DOPunchScale(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                   float elasticity = 1.0f);

// --- shakes: random jolts of up to `strength` per axis, `vibrato` per
// second, each turning away from the opposite of the last by up to
// `randomness` degrees (0..180); fading out unless told not to, and ending
// where they started. The jolts are drawn from engine::Random when the
// tween is made, so a seed replays the same shake.
Tween DOShakePosition(Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakePosition(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeRotation(Transform* transform, float duration, float strength = 90.0f, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeRotation(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);
Tween DOShakeScale(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);

}  // namespace engine::Tweens
