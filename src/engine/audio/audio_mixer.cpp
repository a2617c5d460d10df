/*
 * Adds voices into interleaved stereo output, resampling their clips by linear interpolation. Play
 * and PlayOneShot only queue a voice with an absolute start frame; it sounds once Mix reaches that
 * frame on the framesMixed_ clock. Mix zeroes the buffer, lets MixVoice add the voices in, drops
 * finished ones and then advances the clock. Public methods that touch sources or voices take
 * mutex_, so the private helpers run with it held and must not lock it again.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

AudioMixer::SourceId AudioMixer::AddSource() {
  std::lock_guard lock(mutex_);
  // Ids are not reused, even after Clear, so a stale id cannot reach a newer source.
  const SourceId id = nextId_++;
  sources_[id] = SourceParams{};
  return id;
}

void AudioMixer::RemoveSource(SourceId id) {
  std::lock_guard lock(mutex_);
  sources_.erase(id);
  std::erase_if(voices_, [id](const Voice& v) { return v.source == id; });
}

void AudioMixer::SetParams(SourceId id, const SourceParams& params) {
  std::lock_guard lock(mutex_);
  auto it = sources_.find(id);
  if (it != sources_.end()) it->second = params;
}

AudioMixer::Voice* AudioMixer::MainVoice(SourceId id) {
  for (Voice& v : voices_)
    if (v.source == id && !v.oneShot && !v.done) return &v;
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::MainVoice(SourceId id) const {
  for (const Voice& v : voices_)
    if (v.source == id && !v.oneShot && !v.done) return &v;
  return nullptr;
}

void AudioMixer::Play(SourceId id, const MixClip& clip, bool loop, std::int64_t startFrame, double startTime) {
  std::lock_guard lock(mutex_);
  if (!sources_.count(id) || !clip.valid()) return;
  // Only the main voice is replaced; one-shots of the source play on.
  std::erase_if(voices_, [id](const Voice& v) { return v.source == id && !v.oneShot; });
  Voice v;
  v.source = id;
  v.clip = clip;
  v.loop = loop;
  v.startFrame = std::max(startFrame, framesMixed_);
  const double frames = static_cast<double>(clip.frames());
  // Keeps the position on a real frame: 10 seconds into a 2 second clip at 48000 Hz gives frame
  // 95999.
  v.position = std::clamp(startTime * clip.frequency, 0.0, frames - 1.0);
  voices_.push_back(std::move(v));
}

void AudioMixer::PlayOneShot(SourceId id, const MixClip& clip, float volumeScale, std::int64_t startFrame) {
  std::lock_guard lock(mutex_);
  if (!sources_.count(id) || !clip.valid()) return;
  Voice v;
  v.source = id;
  v.clip = clip;
  v.oneShot = true;
  v.volumeScale = volumeScale;
  v.startFrame = std::max(startFrame, framesMixed_);
  voices_.push_back(std::move(v));
}

void AudioMixer::Stop(SourceId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [id](const Voice& v) { return v.source == id; });
}

void AudioMixer::SetLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = MainVoice(id)) v->loop = loop;
}

void AudioMixer::SetTime(SourceId id, double seconds) {
  std::lock_guard lock(mutex_);
  if (Voice* v = MainVoice(id)) {
    const double frames = static_cast<double>(v->clip.frames());
    v->position = std::clamp(seconds * v->clip.frequency, 0.0, frames - 1.0);
  }
}

AudioMixer::SourceStatus AudioMixer::Status(SourceId id) const {
  std::lock_guard lock(mutex_);
  SourceStatus status;
  const Voice* v = MainVoice(id);
  if (!v) return status;
  auto it = sources_.find(id);
  status.hasVoice = true;
  status.playing = it != sources_.end() && !it->second.paused;
  status.time = v->position / v->clip.frequency;
  return status;
}

void AudioMixer::SetListener(bool present, float volume, bool paused) {
  std::lock_guard lock(mutex_);
  listenerPresent_ = present;
  listenerVolume_ = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
  listenerPaused_ = paused;
}

std::int64_t AudioMixer::framesMixed() const {
  std::lock_guard lock(mutex_);
  return framesMixed_;
}

void AudioMixer::set_onVoiceStarted(std::function<void(const PlayRecord&)> handler) {
  std::lock_guard lock(mutex_);
  onVoiceStarted_ = std::move(handler);
}

// The voice-started handler and the id counter survive this.
void AudioMixer::Clear() {
  std::lock_guard lock(mutex_);
  sources_.clear();
  voices_.clear();
  framesMixed_ = 0;
  listenerPresent_ = true;
  listenerVolume_ = 1.0f;
  listenerPaused_ = false;
}

void AudioMixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::lock_guard lock(mutex_);
  const std::int64_t frames = static_cast<std::int64_t>(out.size() / kChannels);
  // A paused listener holds every sound: nothing moves and nothing sounds.
  if (!listenerPaused_) {
    // A missing listener only silences: positions still advance, unlike under a paused one.
    const float listenerVolume = listenerPresent_ ? listenerVolume_ : 0.0f;
    for (Voice& v : voices_) {
      auto it = sources_.find(v.source);
      // Skipping the voice holds its position, but the clock below still runs, so a start delay
      // keeps counting down during a pause.
      if (it == sources_.end() || it->second.paused) continue;
      MixVoice(v, it->second, listenerVolume, out.first(static_cast<std::size_t>(frames * kChannels)));
    }
    // Erased after the loop, since removing voices inside it would invalidate the iteration.
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
  }
  framesMixed_ += frames;
}

void AudioMixer::MixVoice(Voice& v, const SourceParams& params, float listenerVolume, std::span<float> out) {
  const std::int64_t frames = static_cast<std::int64_t>(out.size() / kChannels);
  // Start frame 1000 with 800 frames mixed gives 200, so the voice enters 200 frames into this
  // block; a negative result means it began earlier.
  std::int64_t first = v.startFrame - framesMixed_;
  if (first >= frames) return;
  if (first < 0) first = 0;
  if (!v.started) {
    v.started = true;
    // The handler must not call back into the mixer, as mutex_ is held and not recursive.
    if (onVoiceStarted_)
      onVoiceStarted_({v.clip.name, static_cast<double>(framesMixed_ + first) / sampleRate_,
                       params.volume * v.volumeScale});
  }
  // Mute only zeroes the gain; the loop below still moves the position on.
  const float gain = params.mute ? 0.0f : params.volume * v.volumeScale * params.spatialGain * listenerVolume;
  const double pitch = std::isfinite(params.pitch) ? std::max(params.pitch, 0.0f) : 0.0;
  // Clip frames per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz output steps 0.91875.
  const double step = pitch * v.clip.frequency / sampleRate_;
  const std::vector<float>& data = *v.clip.samples;
  const int channels = v.clip.channels;
  const std::int64_t length = v.clip.frames();
  // Mono feeds both sides; beyond two channels, only the first two are heard.
  const int right = channels > 1 ? 1 : 0;
  float* o = out.data() + first * kChannels;
  for (std::int64_t f = first; f < frames; ++f, o += kChannels) {
    const std::int64_t i0 = static_cast<std::int64_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i0));
    std::int64_t i1 = i0 + 1;
    // The last frame blends towards the first when looping, otherwise with itself, so no read
    // passes the end.
    if (i1 >= length) i1 = v.loop ? 0 : i0;
    const float* a = data.data() + i0 * channels;
    const float* b = data.data() + i1 * channels;
    const float l = a[0] + (b[0] - a[0]) * frac;
    const float r = a[right] + (b[right] - a[right]) * frac;
    o[0] += l * gain;
    o[1] += r * gain;
    v.position += step;
    if (v.position >= static_cast<double>(length)) {
      if (!v.loop) {
        v.done = true;
        return;
      }
      // One step can exceed the whole clip at high pitch, hence fmod: position 250.5 in 100 frames
      // wraps to 50.5.
      v.position = std::fmod(v.position, static_cast<double>(length));
    }
  }
}

}  // namespace engine
