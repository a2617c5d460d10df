// The mixer against samples worked out by hand: sums, volumes, pitch and
// sample-rate steps, loops, one-shots, delayed starts, mute, pause and the
// listener.
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

// A low rate keeps the numbers easy to work out: one frame is one millisecond.
constexpr int kRate = 1000;

// Samples of a multi-channel clip are interleaved, left then right. The frequency defaults to the
// mixer's own, so a clip advances one sample per frame unless a test changes the rate or pitch.
MixClip Clip(std::vector<float> samples, int channels = 1, int frequency = kRate, std::string name = "clip") {
  MixClip c;
  c.samples = std::make_shared<const std::vector<float>>(std::move(samples));
  c.channels = channels;
  c.frequency = frequency;
  c.name = std::move(name);
  return c;
}

// A mono ramp 0, 0.01, 0.02, ...
MixClip Ramp(int frames, int frequency = kRate) {
  // Each value is its index times 0.01, so the output tells the read position: 0.005 means halfway
  // between samples 0 and 1.
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) s.push_back(0.01f * static_cast<float>(i));
  return Clip(std::move(s), 1, frequency, "ramp");
}

// The left channel of `frames` mixed frames.
std::vector<float> Left(AudioMixer& mixer, int frames) {
  // The buffer's size decides how many frames are mixed, two samples to a frame. Each call moves
  // the mixer on, so successive calls in a test continue from one another.
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  mixer.Mix(out);
  std::vector<float> left;
  for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<std::size_t>(i) * 2]);
  return left;
}

void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "sample " << i;
}

TEST(AudioMixer, SumsSourcesWithTheirVolumesOnBothChannels) {
  AudioMixer mixer(kRate);
  const auto a = mixer.AddSource();
  const auto b = mixer.AddSource();
  mixer.SetParams(a, {.volume = 0.5f});
  mixer.Play(a, Clip({0.2f, 0.4f, 0.6f}), false, 0);
  // A stereo clip keeps its two sides apart.
  mixer.Play(b, Clip({0.1f, -0.1f, 0.1f, -0.1f, 0.1f, -0.1f}, 2), false, 0);
  // Four frames, one more than either clip holds, so that the ending shows as silence.
  std::vector<float> out(8);
  mixer.Mix(out);
  // First frame: 0.2 at half volume is 0.1, plus 0.1 on the left and -0.1 on the right, giving 0.2
  // and 0.0.
  const std::vector<float> want = {0.2f, 0.0f, 0.3f, 0.1f, 0.4f, 0.2f, 0.0f, 0.0f};
  ExpectSamples(out, want);
  EXPECT_FALSE(mixer.Status(a).playing);  // both clips ended
  EXPECT_EQ(mixer.framesMixed(), 4);
}

TEST(AudioMixer, PitchAndTheClipsRateSetTheStepThroughTheClip) {
  struct Case {
    const char* what;
    float pitch;
    int clipRate;
    std::vector<float> want;
  };
  // The step per output frame is pitch * clip rate / mixer rate. The fourth case gives 1.5 * 2000
  // / 1000 = 3 samples, hence 0, 0.03, 0.06, 0.09.
  const std::vector<Case> cases = {
      {"pitch 2 skips every other sample", 2.0f, kRate, {0.0f, 0.02f, 0.04f, 0.06f}},
      {"pitch 0.5 interpolates between samples", 0.5f, kRate, {0.0f, 0.005f, 0.01f, 0.015f}},
      {"a clip at half the rate plays at half speed", 1.0f, kRate / 2, {0.0f, 0.005f, 0.01f, 0.015f}},
      {"pitch 1.5 on a clip at double rate", 1.5f, kRate * 2, {0.0f, 0.03f, 0.06f, 0.09f}},
      {"pitch 0 holds the sound", 0.0f, kRate, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer mixer(kRate);
    const auto s = mixer.AddSource();
    mixer.SetParams(s, {.pitch = c.pitch});
    mixer.Play(s, Ramp(100, c.clipRate), false, 0);
    ExpectSamples(Left(mixer, 4), c.want);
  }
}

TEST(AudioMixer, ALoopWrapsAroundWhileAOneShotEndsAfterItsClip) {
  AudioMixer mixer(kRate);
  const auto s = mixer.AddSource();
  mixer.Play(s, Clip({0.1f, 0.2f, 0.3f}), true, 0);
  mixer.PlayOneShot(s, Clip({1.0f, 1.0f}), 0.5f, 0);
  // The one-shot adds 1.0 * 0.5 to the first two frames only; from the third on, the loop is heard
  // alone.
  ExpectSamples(Left(mixer, 7), {0.6f, 0.7f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f});
  EXPECT_TRUE(mixer.Status(s).playing);
  // Seven frames through a three-frame loop leave the position at 7 mod 3 = 1, one millisecond in.
  EXPECT_NEAR(mixer.Status(s).time, 1.0 / kRate, 1e-9);
  // Ending the loop lets the clip finish its round, then it stops.
  mixer.SetLoop(s, false);
  ExpectSamples(Left(mixer, 3), {0.2f, 0.3f, 0.0f});
  EXPECT_FALSE(mixer.Status(s).playing);
}

TEST(AudioMixer, ADelayedStartPlaysFromItsFrameAndPlayReplacesTheMainSound) {
  AudioMixer mixer(kRate);
  std::vector<PlayRecord> started;
  mixer.set_onVoiceStarted([&](const PlayRecord& r) { started.push_back(r); });
  const auto s = mixer.AddSource();
  mixer.SetParams(s, {.volume = 0.8f});
  mixer.Play(s, Clip({0.5f, 0.5f}, 1, kRate, "first"), false, 2);
  EXPECT_TRUE(mixer.Status(s).playing);  // waiting counts as playing
  ExpectSamples(Left(mixer, 5), {0.0f, 0.0f, 0.4f, 0.4f, 0.0f});
  // The last argument is a frame on the mixer's own clock, not a delay. Five frames have been
  // mixed, so frame 6 comes after one more silent one. The third clip replaces this one before it
  // starts, so the callback never reports it.
  mixer.Play(s, Clip({0.25f, 0.25f, 0.25f}, 1, kRate, "second"), false, 6);
  mixer.Play(s, Clip({1.0f}, 1, kRate, "third"), false, 6);
  ExpectSamples(Left(mixer, 3), {0.0f, 0.8f, 0.0f});
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].clip, "first");
  EXPECT_DOUBLE_EQ(started[0].startTime, 2.0 / kRate);
  EXPECT_FLOAT_EQ(started[0].volume, 0.8f);
  EXPECT_EQ(started[1].clip, "third");
  EXPECT_DOUBLE_EQ(started[1].startTime, 6.0 / kRate);
}

TEST(AudioMixer, MuteSilencesButMovesOnWhilePauseHolds) {
  AudioMixer mixer(kRate);
  const auto s = mixer.AddSource();
  mixer.Play(s, Ramp(10), false, 0);
  mixer.SetParams(s, {.mute = true});
  ExpectSamples(Left(mixer, 2), {0.0f, 0.0f});
  // SetParams replaces the whole set, so leaving mute out turns it off again; the empty set
  // further down likewise ends the pause.
  mixer.SetParams(s, {.paused = true});
  ExpectSamples(Left(mixer, 2), {0.0f, 0.0f});
  EXPECT_FALSE(mixer.Status(s).playing);
  EXPECT_TRUE(mixer.Status(s).hasVoice);
  mixer.SetParams(s, {});
  // The muted frames used up samples 0 and 1 and the paused ones used none, so the ramp resumes at
  // sample 2.
  ExpectSamples(Left(mixer, 2), {0.02f, 0.03f});
  mixer.Stop(s);
  EXPECT_FALSE(mixer.Status(s).hasVoice);
}

TEST(AudioMixer, APausedListenerSilencesAndHoldsEverySoundAndItsVolumeScalesAll) {
  AudioMixer mixer(kRate);
  const auto s = mixer.AddSource();
  mixer.Play(s, Ramp(10), false, 0);
  mixer.SetListener(true, 1.0f, true);
  ExpectSamples(Left(mixer, 3), {0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(mixer.Status(s).time, 0.0, 1e-12);
  mixer.SetListener(true, 0.5f, false);
  ExpectSamples(Left(mixer, 2), {0.0f, 0.005f});
  // No listener: nothing is heard, but sounds go on.
  mixer.SetListener(false, 1.0f, false);
  ExpectSamples(Left(mixer, 2), {0.0f, 0.0f});
  mixer.SetListener(true, 1.0f, false);
  // Samples 2 and 3 went by unheard while there was no listener, so the next one is 0.04.
  ExpectSamples(Left(mixer, 1), {0.04f});
}

}  // namespace
