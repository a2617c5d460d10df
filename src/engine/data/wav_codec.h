// Reads and writes WAV (RIFF WAVE) sound files: PCM at 8, 16, 24 or 32 bits
// and IEEE float at 32 or 64 bits, plain or in the extensible layout, as
// interleaved float samples in [-1, 1].
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

struct WavData {
  int channels = 0;
  int frequency = 0;            // sample frames per second
  std::vector<float> samples;   // interleaved, channels values per frame
  int bitsPerSample = 0;        // as stored in the file (what was read)
  bool isFloat = false;         // stored as IEEE float

  std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Largest accepted sound: sample values over all channels (64 Mi floats,
// 256 MiB), channels and frequency. Larger headers are refused before any
// sample memory is allocated.
inline constexpr std::uint64_t kMaxWavSampleValues = std::uint64_t{1} << 26;
inline constexpr int kMaxWavChannels = 32;
inline constexpr int kMaxWavFrequency = 768000;

// Fills `out` and returns true, or logs one error "<sourceName>: <problem>"
// and returns false, leaving `out` empty. Chunks other than "fmt " and
// "data" are skipped; a data chunk shorter than it declares is refused.
bool DecodeWav(std::span<const std::uint8_t> bytes, WavData& out, std::string_view sourceName);

// Writes 16-bit PCM (samples clamped to [-1, 1] and rounded to nearest,
// halves to even). Empty, with a logged error, for inconsistent data.
std::vector<std::uint8_t> EncodeWav16(std::span<const float> samples, int channels, int frequency);

}  // namespace engine
