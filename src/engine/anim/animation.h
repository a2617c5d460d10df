// Animation: the simple clip player some prefabs carry: a list of clips
// played by name, one at a time, on this object's children, with a wrap
// mode of its own or the clip's, and the default clip played when enabled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_bindings.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace engine {

enum class AnimationWrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
ENGINE_ENUM(AnimationWrapMode, Default, Once, Loop, PingPong, ClampForever)

class Animation : public Behaviour {
  ENGINE_COMPONENT(Animation)
  ENGINE_FIELDS(Animation, FIELD(clip), FIELD(clips), FIELD(playAutomatically), FIELD(wrapMode))

 public:
  Animation() = default;
  Animation(const Animation& other);

  Ref<AnimationClip> clip;  // the default clip
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;
  // Default: each clip's own. Once stops at the end; ClampForever holds the
  // last pose and keeps playing.
  AnimationWrapMode wrapMode = AnimationWrapMode::Default;

  // Plays the default clip, or the clip of that name, from its start.
  // False (logged) when there is no such clip.
  bool Play();
  bool Play(std::string_view clipName);
  void Stop();
  void Stop(std::string_view clipName);
  bool isPlaying() const { return playing_ && playingRef_; }
  bool IsPlaying(std::string_view clipName) const;
  // The playing clip's time in seconds (unwrapped).
  float time() const { return time_; }
  void set_time(float seconds);

  void OnEnable() override;
  void Update() override;
  // Advances by dt seconds (also while disabled).
  void Step(float dt);

 private:
  AnimationClip* Find(std::string_view name) const;
  WrapMode Mode(const AnimationClip* c) const;
  void Show();
  std::string Describe() const;

  Ref<AnimationClip> playingRef_;
  AnimationClip* playing_ = nullptr;
  float time_ = 0.0f;
  AnimationBindings bindings_;
  AnimationPose pose_;
};

}  // namespace engine
