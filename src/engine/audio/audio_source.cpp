/*
 * Drives one sound source in the mixer from a component's fields. The fields can change at any
 * time, but the mixer side is created only when playing first calls Id; until then id_ is 0 and
 * PushParams does nothing. Id then sends the stored values, and later changes go through
 * PushParams again. Playing asks AudioOutput for the start frame, and SyncWithListener, run for
 * registered sources at the end of a frame, keeps the distance gain current.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

MixClip ClipOf(const AudioClip* clip) {
  MixClip mix;
  if (!clip) return mix;
  mix.samples = clip->sharedData();
  mix.channels = clip->channels();
  mix.frequency = clip->frequency();
  mix.name = clip->name();
  return mix;
}

}  // namespace

// Leaves out id_, the pause flag, the start time and the gain, which keep their defaults, so the
// copy gets its own mixer source on first play.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_),
      playOnAwake_(other.playOnAwake_),
      spatialBlend_(other.spatialBlend_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_),
      rolloffMode_(other.rolloffMode_) {}

AudioMixer::SourceId AudioSource::Id() {
  if (id_ == 0) {
    // Attach goes first: in a new world it can clear the mixer, which would lose a source added
    // before it.
    AudioOutput::Attach();
    id_ = AudioOutput::mixer().AddSource();
    PushParams();
  }
  return id_;
}

void AudioSource::PushParams() {
  if (id_ == 0) return;
  AudioMixer::SourceParams p;
  // NaN or infinite volume becomes silence; std::clamp alone would let NaN through.
  p.volume = std::isfinite(volume_) ? std::clamp(volume_, 0.0f, 1.0f) : 0.0f;
  p.pitch = pitch_;
  p.mute = mute_;
  p.paused = paused_;
  p.spatialGain = spatialGain_;
  AudioOutput::mixer().SetParams(id_, p);
}

void AudioSource::set_volume(float volume) {
  volume_ = volume;
  PushParams();
}
void AudioSource::set_pitch(float pitch) {
  pitch_ = pitch;
  PushParams();
}
void AudioSource::set_mute(bool mute) {
  mute_ = mute;
  PushParams();
}
void AudioSource::set_loop(bool loop) {
  loop_ = loop;
  if (id_ != 0) AudioOutput::mixer().SetLoop(id_, loop);
}

bool AudioSource::isPlaying() const {
  if (id_ == 0) return false;
  return AudioOutput::mixer().Status(id_).playing;
}

float AudioSource::time() const {
  if (id_ == 0) return startTime_;
  const AudioMixer::SourceStatus status = AudioOutput::mixer().Status(id_);
  return status.hasVoice ? static_cast<float>(status.time) : startTime_;
}

void AudioSource::set_time(float seconds) {
  if (!std::isfinite(seconds)) return;
  // Without a sound yet, the next Play starts there.
  if (id_ == 0 || !AudioOutput::mixer().Status(id_).hasVoice) {
    startTime_ = std::max(seconds, 0.0f);
    return;
  }
  AudioOutput::mixer().SetTime(id_, seconds);
}

bool AudioSource::PlayAt(double delaySeconds) {
  if (!clip_) return false;
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + gameObject()->name() + "' can't play while it is disabled");
    return false;
  }
  const AudioMixer::SourceId id = Id();
  paused_ = false;
  SyncWithListener();
  const double delay = std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0;
  // A delay of 0.25 s adds 12000 frames at 48000 per second.
  const std::int64_t start = AudioOutput::ScheduleFrame() + std::llround(delay * AudioOutput::kSampleRate);
  AudioOutput::mixer().Play(id, ClipOf(clip_.get()), loop_, start, startTime_);
  // A start time set beforehand serves one Play; the next starts at 0 again.
  startTime_ = 0.0f;
  return true;
}

void AudioSource::Play() { PlayAt(0.0); }
void AudioSource::PlayDelayed(float delay) { PlayAt(delay); }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) {
    Debug::LogWarning("AudioSource.PlayOneShot on '" + gameObject()->name() + "' was given no clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + gameObject()->name() + "' can't play while it is disabled");
    return;
  }
  const AudioMixer::SourceId id = Id();
  SyncWithListener();
  const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  AudioOutput::mixer().PlayOneShot(id, ClipOf(clip), scale, AudioOutput::ScheduleFrame());
}

void AudioSource::Pause() {
  paused_ = true;
  PushParams();
}

void AudioSource::UnPause() {
  paused_ = false;
  PushParams();
}

void AudioSource::Stop() {
  paused_ = false;
  if (id_ == 0) return;
  AudioOutput::mixer().Stop(id_);
  PushParams();
}

// At the default distances of 1 and 500, logarithmic roll-off gives 1/4 = 0.25 at distance 4, and
// a blend of 0.5 lifts that to 1 + (0.25 - 1) * 0.5 = 0.625. Past 500 it stays at 1/500 and
// doesn't reach zero, while linear falls to 0 there.
float AudioSource::SpatialGain(float distance) const {
  const float blend = std::clamp(spatialBlend_, 0.0f, 1.0f);
  if (blend <= 0.0f) return 1.0f;
  // A floor above zero keeps the logarithmic division from becoming 0/0 when both distances are
  // zero.
  const float minD = std::max(minDistance_, 1e-4f);
  const float maxD = std::max(maxDistance_, minD);
  const float d = std::isfinite(distance) ? std::max(distance, 0.0f) : maxD;
  float roll = 1.0f;
  if (rolloffMode_ == AudioRolloffMode::Linear)
    roll = maxD > minD ? std::clamp((maxD - d) / (maxD - minD), 0.0f, 1.0f) : (d <= minD ? 1.0f : 0.0f);
  else
    roll = std::min(1.0f, minD / std::min(std::max(d, minD), maxD));
  return 1.0f + (roll - 1.0f) * blend;
}

void AudioSource::SyncWithListener() {
  float gain = 1.0f;
  if (spatialBlend_ > 0.0f) {
    if (AudioListener* listener = AudioListener::current())
      gain = SpatialGain(Vec3::Distance(transform()->position(), listener->transform()->position()));
  }
  // Only a changed gain is sent, sparing the mixer a call each frame for a still source.
  if (gain != spatialGain_ || id_ == 0) {
    spatialGain_ = gain;
    PushParams();
  }
}

void AudioSource::OnEnable() {
  AudioOutput::RegisterSource(this);
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  AudioOutput::UnregisterSource(this);
}

void AudioSource::OnDestroy() {
  AudioOutput::UnregisterSource(this);
  if (id_ != 0) AudioOutput::mixer().RemoveSource(id_);
  // Back to 0 so that the getters and PushParams stop using the removed source.
  id_ = 0;
}

}  // namespace engine
