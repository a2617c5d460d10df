// Mixing 32 playing sources for one second of 48 kHz stereo, beside copying
// the same number of samples (the floor any mixer pays); the mix reports its
// cost as x_copy, the ratio of the two measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;
constexpr int kSources = 32;
constexpr std::size_t kValues = static_cast<std::size_t>(kRate) * AudioMixer::kChannels;  // one second
constexpr std::size_t kBlock = 1024 * AudioMixer::kChannels;

// 32 looping clips of different rates, channel counts and pitches, so the mix
// walks the interpolating path.
void AddSources(AudioMixer& mixer) {
  for (int i = 0; i < kSources; ++i) {
    const int channels = 1 + i % 2;
    const int frequency = i % 3 == 0 ? 22050 : kRate;
    std::vector<float> samples(static_cast<std::size_t>(frequency) * channels / 2);
    for (std::size_t s = 0; s < samples.size(); ++s) samples[s] = static_cast<float>(s % 200) / 200.0f - 0.5f;
    MixClip clip{std::make_shared<const std::vector<float>>(std::move(samples)), channels, frequency, "loop"};
    const AudioMixer::SourceId id = mixer.AddSource();
    mixer.SetParams(id, {.volume = 0.5f, .pitch = 0.9f + 0.01f * static_cast<float>(i)});
    mixer.Play(id, clip, true, 0);
  }
}

// Both in one run: one second of copying in blocks, then one second of mixing.
void BM_Mix32SourcesOneSecondAgainstCopy(benchmark::State& state) {
  AudioMixer mixer(kRate);
  AddSources(mixer);
  std::vector<float> source(kValues, 0.25f), out(kBlock);
  double copySeconds = 0.0, mixSeconds = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto a = Clock::now();
    for (std::size_t at = 0; at < kValues; at += kBlock) {
      std::memcpy(out.data(), source.data() + at, kBlock * sizeof(float));
      benchmark::DoNotOptimize(out.data());
    }
    const auto b = Clock::now();
    for (std::size_t at = 0; at < kValues; at += kBlock) {
      mixer.Mix(out);
      benchmark::DoNotOptimize(out.data());
    }
    const auto c = Clock::now();
    copySeconds += std::chrono::duration<double>(b - a).count();
    mixSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["mix_ms"] = 1000.0 * mixSeconds / static_cast<double>(state.iterations());
  state.counters["copy_ms"] = 1000.0 * copySeconds / static_cast<double>(state.iterations());
  state.counters["x_copy"] = copySeconds > 0.0 ? mixSeconds / copySeconds : 0.0;
}
BENCHMARK(BM_Mix32SourcesOneSecondAgainstCopy)->Unit(benchmark::kMillisecond);

}  // namespace
