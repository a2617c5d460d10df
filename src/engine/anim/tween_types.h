// The small value types of the tween library: how loops repeat, how rotation
// tweens turn, and the ids tweens can be filed under.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/data/fields.h"

namespace engine {

// What a tween does when one loop ends and another begins.
enum class LoopType {
  Restart,      // jump back to the start value and play again
  Yoyo,         // play backwards, then forwards again, ...
  Incremental,  // play again from where the last loop ended (end - start added each loop)
};
ENGINE_ENUM(LoopType, Restart, Yoyo, Incremental)

// How a rotation tween goes from its start to its end.
enum class RotateMode {
  Fast,           // the shortest way to the end orientation (never more than 180 degrees)
  FastBeyond360,  // Euler angles interpolated as given, so 720 on y spins twice
  WorldAxisAdd,   // the angles are added about the world axes (always relative)
  LocalAxisAdd,   // the angles are added about the object's own axes (always relative)
};
ENGINE_ENUM(RotateMode, Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd)

using TweenCallback = std::function<void()>;

// An id a tween can be filed under besides its target: a number or a text.
// The number 5 and the text "5" are different ids.
class TweenId {
 public:
  TweenId() = default;
  TweenId(int value) : value_(static_cast<long long>(value)) {}
  TweenId(long long value) : value_(value) {}
  TweenId(const char* text) : value_(std::string(text ? text : "")) {}
  TweenId(std::string_view text) : value_(std::string(text)) {}
  TweenId(std::string text) : value_(std::move(text)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  friend bool operator==(const TweenId& a, const TweenId& b) = default;

 private:
  std::variant<std::monostate, long long, std::string> value_;
};

}  // namespace engine
