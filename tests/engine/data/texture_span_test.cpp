// Sampling many coordinates at once on packed texels agrees with sampling
// one at a time, for every wrap mode and filter, far outside the texture
// and for coordinates that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/data/texture.h"

namespace engine {
namespace {

TEST(TextureSpan, AgreesWithSingleSamplesForEveryWrapModeAndFilter) {
  struct Case {
    int width, height;
    TextureWrapMode wrap;
    FilterMode filter;
  };
  const Case cases[] = {
      {7, 5, TextureWrapMode::Repeat, FilterMode::Bilinear}, {7, 5, TextureWrapMode::Clamp, FilterMode::Bilinear},
      {7, 5, TextureWrapMode::Mirror, FilterMode::Bilinear}, {7, 5, TextureWrapMode::MirrorOnce, FilterMode::Bilinear},
      {1, 1, TextureWrapMode::Repeat, FilterMode::Bilinear}, {16, 1, TextureWrapMode::Clamp, FilterMode::Trilinear},
      {7, 5, TextureWrapMode::Repeat, FilterMode::Point},    {7, 5, TextureWrapMode::Mirror, FilterMode::Point},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
  for (const Case& c : cases) {
    std::vector<Color32> texels(static_cast<std::size_t>(c.width * c.height));
    for (std::size_t i = 0; i < texels.size(); ++i)
      texels[i] = Color32(static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                          static_cast<std::uint8_t>(i * 91), static_cast<std::uint8_t>(128 + i * 5));
    TextureSampler s;
    s.texels = texels.data();
    s.width = c.width;
    s.height = c.height;
    s.wrapU = s.wrapV = c.wrap;
    s.filter = c.filter;
    std::vector<float> u, v;
    for (int i = 0; i < 300; ++i) {
      u.push_back(coord(rng));
      v.push_back(coord(rng));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    u.insert(u.end(), {nan, 0.5f, 1e9f, -1e9f, 0.0f});
    v.insert(v.end(), {0.5f, nan, 0.25f, 0.75f, 1.0f});
    std::vector<std::uint32_t> got(u.size());
    s.SampleSpan(u.data(), v.data(), static_cast<int>(u.size()), got.data());
    for (std::size_t i = 0; i < u.size(); ++i) {
      // So far out that a repeating texture has no precision left, any
      // texel will do (but the call must be safe).
      if (std::fabs(u[i]) > 1e6f && c.wrap == TextureWrapMode::Repeat) continue;
      const Vector4 want = s.Sample(u[i], v[i]) * 255.0f;
      const float channels[4] = {want.x, want.y, want.z, want.w};
      for (int k = 0; k < 4; ++k) {
        const float have = static_cast<float>((got[i] >> (8 * k)) & 255u);
        // Weights in 1/256 steps, rounded twice: within two levels.
        EXPECT_NEAR(have, channels[k], 2.0f) << "case " << c.width << "x" << c.height << " wrap "
                                             << static_cast<int>(c.wrap) << " at (" << u[i] << ", " << v[i]
                                             << ") channel " << k;
      }
    }
  }
}

// Long spans inside the texture take the processor's fastest path (eight
// at a time where it can); each result is the same byte for byte as the
// same coordinate sampled on its own.
TEST(TextureSpan, LongSpansGiveExactlyWhatSingleSamplesGive) {
  std::vector<Color32> texels(64 * 48);
  for (std::size_t i = 0; i < texels.size(); ++i)
    texels[i] = Color32(static_cast<std::uint8_t>(i * 13), static_cast<std::uint8_t>(i * 7 + 3),
                        static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 29));
  TextureSampler s;
  s.texels = texels.data();
  s.width = 64;
  s.height = 48;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(0.02f, 0.98f);
  std::vector<float> u(61), v(61);  // not a multiple of eight
  for (std::size_t i = 0; i < u.size(); ++i) {
    u[i] = coord(rng);
    v[i] = coord(rng);
  }
  u[20] = 1.5f;  // one group has to wrap
  std::vector<std::uint32_t> together(u.size());
  s.SampleSpan(u.data(), v.data(), static_cast<int>(u.size()), together.data());
  for (std::size_t i = 0; i < u.size(); ++i) {
    std::uint32_t alone = 0;
    s.SampleSpan(&u[i], &v[i], 1, &alone);
    EXPECT_EQ(together[i], alone) << "sample " << i;
  }
}

TEST(TextureSpan, AnEmptySamplerGivesOpaqueWhite) {
  TextureSampler none;
  const float u[2] = {0.2f, 0.7f}, v[2] = {0.1f, 0.9f};
  std::uint32_t got[2] = {0, 0};
  none.SampleSpan(u, v, 2, got);
  EXPECT_EQ(got[0], 0xffffffffu);
  EXPECT_EQ(got[1], 0xffffffffu);
}

}  // namespace
}  // namespace engine
