// craft --audio-out: a headless run keeps what it mixed and writes it as a
// WAV file, with the environment's counter bell where the log says it started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/run_command.h"
#include "engine/data/wav_codec.h"

namespace {

TEST(CraftAudioOut, TheWavHoldsTheCounterBellFromTheTimeItWasPlayed) {
  char pattern[] = "/tmp/craft-audio-out-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string wavPath = dir + "/out.wav";
  const apps_tests::RunResult r = apps_tests::RunCommand(
      std::string(CRAFT_BINARY_DIR) + "/apps/craft/craft --headless --frames 90 --screen 90x160 --data " +
      CRAFT_BINARY_DIR + "/data --persistent " + dir + " --audio-out " + wavPath);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("[info] Audio: 1.500 s of mixed output written to " + wavPath), std::string::npos)
      << r.output;
  const std::string started = "[info] Audio: 'counter_bell' started at ";
  const std::size_t at = r.output.find(started);
  ASSERT_NE(at, std::string::npos) << r.output;
  const double startTime = std::atof(r.output.c_str() + at + started.size());
  ASSERT_GT(startTime, 0.0);

  std::ifstream in(wavPath, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  engine::WavData wav;
  ASSERT_TRUE(engine::DecodeWav(bytes, wav, wavPath));
  ASSERT_EQ(wav.channels, 2);
  ASSERT_EQ(wav.frequency, 48000);
  ASSERT_EQ(wav.frameCount(), 72000u);  // 90 frames of 1/60 s

  const auto left = [&](std::size_t frame) { return wav.samples[frame * 2]; };
  const std::size_t first = static_cast<std::size_t>(std::llround(startTime * 48000));
  // Silence up to the bell (the log rounds its time to the millisecond).
  for (std::size_t f = 0; f + 48 < first; ++f) ASSERT_EQ(left(f), 0.0f) << "frame " << f;
  // Then an 880 Hz tone at its volume of 0.8 (amplitude 0.4): count the
  // zero crossings and the peak over the tenth of a second after the attack.
  int crossings = 0;
  float peak = 0.0f;
  for (std::size_t f = first + 480; f < first + 5280; ++f) {
    if ((left(f) < 0.0f) != (left(f + 1) < 0.0f)) ++crossings;
    peak = std::max(peak, std::fabs(left(f)));
  }
  EXPECT_NEAR(crossings, 2 * 88, 3);
  EXPECT_GT(peak, 0.15f);
  EXPECT_LE(peak, 0.32f + 1e-3f);
  std::filesystem::remove_all(dir);
}

}  // namespace
