// AudioMixer: sums every playing voice into interleaved stereo float samples.
// Sources carry the volume, pitch, mute and pause a sound plays with; voices
// are the sounds themselves (one main voice per source and any number of
// one-shots). Every call is thread-safe: the game changes sources on the main
// thread while the output (a device callback or the mixer thread) pulls
// samples with Mix.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Samples shared with the clip they came from; they outlive it.
struct MixClip {
  std::shared_ptr<const std::vector<float>> samples;  // interleaved
  int channels = 0;
  int frequency = 0;
  std::string name;

  std::int64_t frames() const {
    return samples && channels > 0 ? static_cast<std::int64_t>(samples->size() / static_cast<std::size_t>(channels))
                                   : 0;
  }
  bool valid() const { return frames() > 0 && frequency > 0; }
};

// One sound that started to play.
struct PlayRecord {
  std::string clip;
  double startTime = 0.0;  // seconds of mixed output before its first sample
  float volume = 0.0f;     // source volume times the one-shot scale, when it started
};

class AudioMixer {
 public:
  static constexpr int kChannels = 2;
  using SourceId = int;

  struct SourceParams {
    float volume = 1.0f;
    float pitch = 1.0f;       // playback speed; 0 or less holds the sound
    bool mute = false;        // silent, but the sound goes on
    bool paused = false;      // held where it is
    float spatialGain = 1.0f; // distance roll-off from the listener
  };

  struct SourceStatus {
    bool playing = false;  // the main voice plays or waits for its delay (not while paused)
    bool hasVoice = false; // the main voice exists (also while paused)
    double time = 0.0;     // seconds into the main voice's clip
  };

  explicit AudioMixer(int sampleRate = 48000);

  int sampleRate() const { return sampleRate_; }

  SourceId AddSource();
  // Stops its voices.
  void RemoveSource(SourceId id);
  void SetParams(SourceId id, const SourceParams& params);

  // Starts the source's main voice (replacing the one before) at output
  // frame `startFrame` (now or later), `startTime` seconds into the clip.
  void Play(SourceId id, const MixClip& clip, bool loop, std::int64_t startFrame, double startTime = 0.0);
  // An extra voice that plays the clip once, with the source's settings
  // times `volumeScale`.
  void PlayOneShot(SourceId id, const MixClip& clip, float volumeScale, std::int64_t startFrame);
  // Ends every voice of the source.
  void Stop(SourceId id);
  void SetLoop(SourceId id, bool loop);
  // Moves the main voice to `seconds` into its clip.
  void SetTime(SourceId id, double seconds);
  SourceStatus Status(SourceId id) const;

  // The listener: `present` false (none enabled) or `paused` silence the
  // output; a paused listener also holds every sound where it is.
  void SetListener(bool present, float volume, bool paused);

  // Writes out.size() / 2 stereo frames, the sum of every voice (not
  // clamped), and moves every voice on by that much.
  void Mix(std::span<float> out);
  std::int64_t framesMixed() const;

  // Called (under the mixer's lock, on the mixing thread) when a voice sends
  // its first sample.
  void set_onVoiceStarted(std::function<void(const PlayRecord&)> handler);

  // Forgets every source and voice and restarts the frame count.
  void Clear();

 private:
  struct Voice {
    SourceId source = 0;
    MixClip clip;
    bool loop = false;
    bool oneShot = false;
    float volumeScale = 1.0f;
    double position = 0.0;  // clip frames
    std::int64_t startFrame = 0;
    bool started = false;
    bool done = false;
  };

  Voice* MainVoice(SourceId id);
  const Voice* MainVoice(SourceId id) const;
  void MixVoice(Voice& voice, const SourceParams& params, float listenerVolume, std::span<float> out);

  mutable std::mutex mutex_;
  int sampleRate_;
  SourceId nextId_ = 1;
  std::unordered_map<SourceId, SourceParams> sources_;
  std::vector<Voice> voices_;
  std::int64_t framesMixed_ = 0;
  bool listenerPresent_ = true;
  float listenerVolume_ = 1.0f;
  bool listenerPaused_ = false;
  std::function<void(const PlayRecord&)> onVoiceStarted_;
};

}  // namespace engine
