/*
 * Plays one clip at a time on the object's hierarchy. Play binds the clip and shows its pose at
 * time 0, then each Update goes through Step, which moves the clock, fires the clip's events and
 * has Show write the pose. The clock itself runs unwrapped, and Show wraps it just for sampling.
 */
#include "engine/anim/animation.h"

#include "engine/anim/clip_events.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

Animation::Animation(const Animation& other)
    : Behaviour(other),
      clip(other.clip),
      clips(other.clips),
      playAutomatically(other.playAutomatically),
      wrapMode(other.wrapMode) {}

std::string Animation::Describe() const {
  return "Animation on " + (gameObject() ? gameObject()->name() : std::string("?"));
}

AnimationClip* Animation::Find(std::string_view name) const {
  if (clip && clip->name() == name) return clip.get();
  for (const Ref<AnimationClip>& c : clips)
    if (c && c->name() == name) return c.get();
  return nullptr;
}

WrapMode Animation::Mode(const AnimationClip* c) const {
  switch (wrapMode) {
    case AnimationWrapMode::Loop: return WrapMode::Loop;
    case AnimationWrapMode::PingPong: return WrapMode::PingPong;
    // Both hold the end pose when sampled; they part in Step, which stops Once but not
    // ClampForever.
    case AnimationWrapMode::Once:
    case AnimationWrapMode::ClampForever: return WrapMode::Clamp;
    default: return c->wrapMode;
  }
}

bool Animation::Play() {
  if (!clip) {
    Debug::LogError(Describe() + ": there is no default clip to play");
    return false;
  }
  return Play(clip->name());
}

bool Animation::Play(std::string_view clipName) {
  AnimationClip* c = Find(clipName);
  if (!c) {
    Debug::LogError(Describe() + ": the animation state " + std::string(clipName) + " could not be played because it couldn't be found");
    return false;
  }
  bindings_.Bind(gameObject(), c, Describe());
  // The raw pointer is for use, the reference tells whether the clip still exists, so tests ask
  // both.
  playing_ = c;
  playingRef_ = c;
  time_ = 0.0f;
  Show();
  return true;
}

void Animation::Stop() {
  playing_ = nullptr;
  playingRef_ = nullptr;
  time_ = 0.0f;
}

void Animation::Stop(std::string_view clipName) {
  if (IsPlaying(clipName)) Stop();
}

bool Animation::IsPlaying(std::string_view clipName) const {
  return playing_ && playingRef_ && playing_->name() == clipName;
}

void Animation::set_time(float seconds) {
  time_ = seconds;
  Show();
}

void Animation::OnEnable() {
  if (playAutomatically && clip) Play();
}

void Animation::Update() { Step(Time::deltaTime()); }

void Animation::Show() {
  if (!playing_ || !playingRef_) return;
  const WrapMode mode = Mode(playing_);
  const float len = playing_->Length();
  const float t = AnimationClip::Wrap(time_, len, mode);
  // Starting from rest returns properties that an earlier clip moved and this one does not.
  bindings_.RestPose(pose_);
  bindings_.Sample(playing_, t, pose_);
  bindings_.Apply(pose_);
}

void Animation::Step(float dt) {
  if (!playing_ || !playingRef_) {
    playing_ = nullptr;
    return;
  }
  AnimationClip* c = playing_;
  const float prev = time_;
  time_ += dt;
  // An event handler may destroy this component or start another clip, so both are checked before
  // going on.
  Ref<Animation> self(this);
  FireClipEvents(c, prev, time_, gameObject(), "Animation");
  if (!self || playing_ != c) return;
  // Shown before the stop, so the end pose stays: at length 2, a step from 1.9 to 2.1 samples 2
  // and then stops.
  Show();
  const WrapMode mode = Mode(c);
  const bool loops = mode == WrapMode::Loop || mode == WrapMode::PingPong;
  if (!loops && wrapMode != AnimationWrapMode::ClampForever && time_ >= c->Length()) Stop();
}

}  // namespace engine
