// AudioSource: plays an AudioClip in the scene: volume, pitch, loop, mute,
// play on enable, a delayed start, one-shots on top of the main sound, pause,
// and a spatial blend that fades the sound with its distance to the listener.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/core/behaviour.h"
#include "engine/data/audio_clip.h"
#include "engine/data/fields.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };
ENGINE_ENUM(AudioRolloffMode, Logarithmic, Linear)

class AudioSource : public Behaviour {
  ENGINE_COMPONENT(AudioSource)
  ENGINE_FIELDS(AudioSource, FIELD_AS("clip", clip_), FIELD_AS("volume", volume_), FIELD_AS("pitch", pitch_),
                FIELD_AS("loop", loop_), FIELD_AS("mute", mute_), FIELD_AS("playOnAwake", playOnAwake_),
                FIELD_AS("spatialBlend", spatialBlend_), FIELD_AS("minDistance", minDistance_),
                FIELD_AS("maxDistance", maxDistance_), FIELD_AS("rolloffMode", rolloffMode_))

 public:
  AudioSource() = default;
  // A copy plays nothing of the original's.
  AudioSource(const AudioSource& other);

  AudioClip* clip() const { return clip_.get(); }
  void set_clip(AudioClip* clip) { clip_ = clip; }
  float volume() const { return volume_; }
  void set_volume(float volume);
  float pitch() const { return pitch_; }
  void set_pitch(float pitch);
  bool loop() const { return loop_; }
  void set_loop(bool loop);
  bool mute() const { return mute_; }
  void set_mute(bool mute);
  bool playOnAwake() const { return playOnAwake_; }
  void set_playOnAwake(bool play) { playOnAwake_ = play; }
  // 0: heard the same everywhere; 1: fully fades with distance.
  float spatialBlend() const { return spatialBlend_; }
  void set_spatialBlend(float blend) { spatialBlend_ = blend; }
  float minDistance() const { return minDistance_; }
  void set_minDistance(float d) { minDistance_ = d; }
  float maxDistance() const { return maxDistance_; }
  void set_maxDistance(float d) { maxDistance_ = d; }
  AudioRolloffMode rolloffMode() const { return rolloffMode_; }
  void set_rolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }

  // The main sound plays (or waits for its delay); false while paused.
  bool isPlaying() const;
  // Seconds into the clip of the main sound; set before Play, where the
  // next Play starts.
  float time() const;
  void set_time(float seconds);

  // Plays the clip from the start (again), replacing the main sound.
  void Play();
  // Plays it after `delay` seconds.
  void PlayDelayed(float delay);
  // Plays a clip once on top of the main sound, `volumeScale` times as loud.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  void Pause();
  void UnPause();
  // Ends the main sound and the one-shots.
  void Stop();

  // The gain of the distance roll-off for a listener `distance` away,
  // blended by spatialBlend.
  float SpatialGain(float distance) const;
  // Brings the mixer up to date with the listener's position (each frame).
  void SyncWithListener();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioMixer::SourceId Id();
  void PushParams();
  bool PlayAt(double delaySeconds);

  Ref<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
  AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;

  AudioMixer::SourceId id_ = 0;
  bool paused_ = false;
  float startTime_ = 0.0f;
  float spatialGain_ = 1.0f;
};

}  // namespace engine
