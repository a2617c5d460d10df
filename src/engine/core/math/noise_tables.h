// The fixed permutation behind Mathf::PerlinNoise: the numbers 0..255 shuffled
// once at compile time with a fixed seed, then repeated so that lookups of
// table[table[i] + j] never need wrapping.
#pragma once

#include <array>
#include <cstdint>

namespace engine::noise {

constexpr std::array<std::uint8_t, 512> MakePermutation() {
  std::array<std::uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
  // Fisher-Yates with a 64-bit linear congruential generator (Knuth's MMIX constants).
  std::uint64_t state = 0x5EED5EED2024ull;
  for (int i = 255; i > 0; --i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    int j = static_cast<int>((state >> 33) % static_cast<std::uint64_t>(i + 1));
    std::uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
  std::array<std::uint8_t, 512> doubled{};
  for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
  return doubled;
}

inline constexpr std::array<std::uint8_t, 512> kPermutation = MakePermutation();

}  // namespace engine::noise
