/*
 * Makes clips of silence or from WAV bytes and copies interleaved samples in and out, starting at
 * a frame offset. The samples sit behind a shared pointer that others may hold too, so writing
 * first separates the clip from them. Create hands its clip to the World and returns a plain
 * pointer, while FromWav leaves ownership with the caller.
 */
#include "engine/data/audio_clip.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/wav_codec.h"

namespace engine {

AudioClip::AudioClip(const AudioClip& other)
    : Object(other),
      data_(std::make_shared<std::vector<float>>(*other.data_)),
      channels_(other.channels_),
      frequency_(other.frequency_) {}

std::string AudioClip::Describe() const { return "AudioClip '" + name() + "'"; }

AudioClip* AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency, bool /*stream*/) {
  // Negative sizes count as zero, and the product is formed in 64 bits so that it cannot wrap
  // before the limit check: 2000000000 frames of 2 channels are 4000000000 values, too many for a
  // 32-bit int.
  const std::uint64_t values = static_cast<std::uint64_t>(lengthSamples < 0 ? 0 : lengthSamples) *
                               static_cast<std::uint64_t>(channels < 0 ? 0 : channels);
  if (lengthSamples < 1 || channels < 1 || channels > kMaxWavChannels || frequency < 1 ||
      frequency > kMaxWavFrequency || values > kMaxWavSampleValues) {
    Debug::LogError("AudioClip.Create '" + name + "': bad size (" + std::to_string(lengthSamples) + " samples, " +
                    std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz)");
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  clip->set_name(std::move(name));
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->data_->assign(static_cast<std::size_t>(values), 0.0f);
  return static_cast<AudioClip*>(World::Get().AdoptAsset(std::move(clip)));
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string_view file) {
  WavData wav;
  if (!DecodeWav(bytes, wav, file)) return nullptr;
  auto clip = std::make_unique<AudioClip>();
  clip->set_name(std::move(name));
  clip->channels_ = wav.channels;
  clip->frequency_ = wav.frequency;
  *clip->data_ = std::move(wav.samples);
  return clip;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  const std::vector<float>& data = *data_;
  // A default-made clip has no samples; refusing it here also keeps the loop below from indexing
  // an empty vector.
  if (data.empty() || offsetSamples < 0 || offsetSamples >= samples()) {
    Debug::LogError(Describe() + ": GetData at sample " + std::to_string(offsetSamples) + " of a clip of " +
                    std::to_string(samples()) + " samples");
    return false;
  }
  std::size_t at = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  for (float& v : out) {
    v = data[at];
    // Wraps by value, as often as needed: in a stereo clip of 4 frames (8 values), offset 3 starts
    // at value 6, and an `out` of 6 values receives values 6, 7, 0, 1, 2 and 3.
    if (++at == data.size()) at = 0;
  }
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  if (data_->empty() || offsetSamples < 0 || offsetSamples >= samples()) {
    Debug::LogError(Describe() + ": SetData at sample " + std::to_string(offsetSamples) + " of a clip of " +
                    std::to_string(samples()) + " samples");
    return false;
  }
  // A sound still playing keeps the samples it started with.
  if (data_.use_count() > 1) data_ = std::make_shared<std::vector<float>>(*data_);
  // Bound only after data_ may have been replaced; an earlier reference would still write into the
  // shared buffer. Input longer than the clip wraps around and overwrites what it wrote first.
  std::vector<float>& data = *data_;
  std::size_t at = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  for (float v : in) {
    data[at] = v;
    if (++at == data.size()) at = 0;
  }
  return true;
}

}  // namespace engine
