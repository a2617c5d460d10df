// A float curve over time: keyframes joined by cubic Hermite segments, with
// wrap modes before the first and after the last key.
#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
  constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}

  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

// What a curve does outside its keys. Once and ClampForever read as Clamp.
enum class WrapMode { Clamp = 0, Loop = 1, PingPong = 2, Once = Clamp, ClampForever = Clamp };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat at both ends (zero tangents), S-shaped in between.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  // The keys, sorted by time.
  const std::vector<Keyframe>& keys() const { return keys_; }
  // Replaces the keys (sorted here; of keys sharing a time the first is kept).
  void set_keys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(keys_.size()); }
  // The key at index; a bad index logs an error and reads a zero key.
  const Keyframe& operator[](int index) const;

  // Inserts a key and returns its index, or -1 when a key already sits at that
  // time. AddKey(time, value) gives the new key flat tangents.
  int AddKey(float time, float value);
  int AddKey(const Keyframe& key);
  // Replaces the key at index and returns its new index. When another key
  // already sits at the new time, the moved key keeps its old time.
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);

  // 0 without keys, the key's value with one key.
  float Evaluate(float time) const;

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

 private:
  bool ValidIndex(int index, const char* what) const;
  int FindTime(float time, int ignoreIndex) const;
  int Insert(const Keyframe& key);

  std::vector<Keyframe> keys_;
};

}  // namespace engine
