// AnimationClip: keyed curves on named child paths of an animated object
// (local position, rotation, Euler angles, scale, the active flag, blend-shape
// weights, material floats and colours, and float fields of components),
// sampled at a time with step, linear or cubic-spline interpolation, looped
// or clamped, with events that call a method by name at given times. A clip
// is a data asset: docs/animation.md gives its JSON record; glTF animations
// become clips through gltf_animation.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/animation_curve.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"

namespace engine {

enum class ClipInterpolation { Step, Linear, CubicSpline };
ENGINE_ENUM(ClipInterpolation, Step, Linear, CubicSpline)

// One animated property of one object. `values` holds `dimension` numbers
// per key; cubic-spline curves hold three groups per key, as glTF stores
// them: in-tangent, value, out-tangent.
struct ClipCurve {
  ENGINE_FIELDS(ClipCurve, FIELD(path), FIELD(property), FIELD(interpolation), FIELD(times), FIELD(values))

 public:
  std::string path;      // names below the animated object separated by '/'; empty for the object itself
  std::string property;  // see docs/animation.md
  ClipInterpolation interpolation = ClipInterpolation::Linear;
  std::vector<float> times;
  std::vector<float> values;
};

// A method called by name on the animated object's behaviours when the
// clip's time passes `time` (seconds).
struct ClipEvent {
  ENGINE_FIELDS(ClipEvent, FIELD(time), FIELD(functionName))

 public:
  float time = 0.0f;
  std::string functionName;
};

class AnimationClip : public DataAsset {
  ENGINE_DATA_ASSET(AnimationClip)
  ENGINE_FIELDS(AnimationClip, FIELD(length), FIELD(wrapMode), FIELD(curves), FIELD(events))

 public:
  // Seconds; 0 or less takes the last key's (or event's) time.
  float length = 0.0f;
  // Loop repeats; PingPong goes back and forth; the others hold the ends.
  WrapMode wrapMode = WrapMode::Clamp;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;

  float Length() const;
  bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
  // The time inside [0, Length()] that an unwrapped play time shows.
  float WrapTime(float time) const { return Wrap(time, Length(), wrapMode); }
  static float Wrap(float time, float length, WrapMode mode);

  // The numbers per key of a property ("localRotation" 4, "localPosition"
  // 3, ...), 0 for a property this engine can't animate. Material
  // properties take 1 (a float) or 4 (a colour) from the curve's data.
  static int Dimension(const ClipCurve& curve);
  // True when the curve can be sampled: a known property, keys in
  // ascending time and values that fit them. `problem` says what is wrong.
  static bool Check(const ClipCurve& curve, std::string* problem);
  // Writes the curve's value at `time` (clamped to its keys) into out[0..d).
  // Rotations come out as unit quaternions (x, y, z, w).
  static void Evaluate(const ClipCurve& curve, float time, float* out);

  // The curves that can be sampled, by index; on first use each bad one is
  // logged once, naming the clip and the curve, and left out.
  const std::vector<char>& usable() const;

 private:
  mutable std::vector<char> usable_;
  mutable bool checked_ = false;
};

}  // namespace engine
