// AudioClip: a sound asset held in memory as interleaved float samples, with
// its channel count and sample rate. Read from WAV files (wav_codec.h) or
// made in code; the audio library plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip : public Object {
 public:
  static constexpr const char* kTypeName = "AudioClip";
  const char* TypeName() const override { return kTypeName; }

  AudioClip() = default;
  // A copy owns its samples.
  AudioClip(const AudioClip& other);

  // A silent clip in the runtime pool: `lengthSamples` frames of `channels`
  // channels at `frequency` Hz. Bad sizes log an error and give null.
  static AudioClip* Create(std::string name, int lengthSamples, int channels, int frequency, bool stream = false);
  // A clip from the bytes of a WAV file; `file` names it in messages. Null
  // with one logged error naming the file when the file can't be read.
  static std::unique_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string name,
                                            std::string_view file);

  // Sample frames per channel.
  int samples() const { return channels_ > 0 ? static_cast<int>(data_->size() / static_cast<std::size_t>(channels_)) : 0; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f; }
  AudioDataLoadState loadState() const { return AudioDataLoadState::Loaded; }
  bool preloadAudioData() const { return true; }
  bool LoadAudioData() { return true; }
  bool UnloadAudioData() { return true; }

  // Interleaved samples, channels() values per frame.
  const std::vector<float>& data() const { return *data_; }
  // The same samples, shared: the mixer keeps playing them after the clip is
  // destroyed, and SetData copies them first while someone else holds them.
  std::shared_ptr<const std::vector<float>> sharedData() const { return data_; }
  // Copies interleaved samples starting at frame `offsetSamples` into
  // `out`, wrapping around to the start of the clip when `out` is longer
  // than what is left. False (with an error) for an empty clip or an
  // offset outside it.
  bool GetData(std::span<float> out, int offsetSamples) const;
  // Writes interleaved samples from frame `offsetSamples` on, wrapping
  // around to the start likewise.
  bool SetData(std::span<const float> in, int offsetSamples);

 private:
  std::string Describe() const;

  std::shared_ptr<std::vector<float>> data_ = std::make_shared<std::vector<float>>();
  int channels_ = 0;
  int frequency_ = 0;
};

}  // namespace engine
