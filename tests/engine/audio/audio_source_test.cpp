// AudioSource and AudioListener in a world: what plays reaches the null sink's
// record and the kept output at the frame it was played, with the source's
// settings, the listener's volume and the distance roll-off.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_output.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/wav_codec.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class AudioSources : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    AudioListener::set_volume(1.0f);
    AudioListener::set_pause(false);
    capture_ = std::filesystem::temp_directory_path() / ("craft-audio-" + std::to_string(::getpid()) + ".wav");
    AudioOutput::Start({.tryDevice = false, .capturePath = capture_.string()});
  }
  void TearDown() override {
    AudioOutput::Shutdown();
    std::filesystem::remove(capture_);
    TestWorld::TearDown();
  }

  // A mono clip of constant level at 48 kHz.
  AudioClip* Constant(const char* name, float level, int frames) {
    AudioClip* clip = AudioClip::Create(name, frames, 1, AudioOutput::kSampleRate);
    std::vector<float> samples(static_cast<std::size_t>(frames), level);
    clip->SetData(samples, 0);
    return clip;
  }

  AudioSource* Source(const char* name, AudioClip* clip, bool playOnAwake = false) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->set_clip(clip);
    source->set_playOnAwake(playOnAwake);
    go->SetActive(true);
    return source;
  }

  float LeftAt(double seconds) {
    const std::vector<float> out = AudioOutput::captured();
    const auto i = static_cast<std::size_t>(std::llround(seconds * AudioOutput::kSampleRate)) * 2;
    return i < out.size() ? out[i] : NAN;
  }

  std::filesystem::path capture_;
};

TEST_F(AudioSources, WhatPlaysIsRecordedAndHeardAtTheFrameItWasPlayed) {
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioClip* hum = Constant("hum", 0.5f, AudioOutput::kSampleRate);
  AudioSource* awake = Source("Awake", hum, true);
  EXPECT_TRUE(awake->isPlaying());
  Step(3);
  AudioSource* later = Source("Later", Constant("ping", 0.25f, 4800));
  later->set_volume(0.5f);
  later->PlayDelayed(0.5f);
  later->PlayOneShot(hum, 0.5f);
  Step(50);

  const std::vector<PlayRecord> record = AudioOutput::record();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].clip, "hum");
  EXPECT_DOUBLE_EQ(record[0].startTime, 0.0);
  EXPECT_FLOAT_EQ(record[0].volume, 1.0f);
  EXPECT_EQ(record[1].clip, "hum");  // the one-shot: volume 0.5 times its scale 0.5
  EXPECT_NEAR(record[1].startTime, 3.0 / 60.0, 1e-9);
  EXPECT_FLOAT_EQ(record[1].volume, 0.25f);
  EXPECT_EQ(record[2].clip, "ping");
  EXPECT_NEAR(record[2].startTime, 3.0 / 60.0 + 0.5, 1e-9);

  EXPECT_FLOAT_EQ(LeftAt(0.01), 0.5f);
  // The one-shot: 0.5 at a quarter; the ping: 0.25 at half.
  EXPECT_FLOAT_EQ(LeftAt(0.1), 0.5f + 0.125f);
  EXPECT_FLOAT_EQ(LeftAt(0.56), 0.5f + 0.125f + 0.125f);
  EXPECT_FLOAT_EQ(LeftAt(0.7), 0.5f + 0.125f);  // the ping lasted 0.1 s
  EXPECT_TRUE(awake->isPlaying());
  EXPECT_FALSE(later->isPlaying());
}

TEST_F(AudioSources, PauseStopAndTheListenersPauseAndVolume) {
  auto* listener = GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioSource* source = Source("Loop", Constant("hum", 0.5f, 480));
  source->set_loop(true);
  source->Play();
  Step(6);  // 0.1 s
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  const float heldAt = source->time();
  Step(6);
  EXPECT_FLOAT_EQ(source->time(), heldAt);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  AudioListener::set_volume(0.5f);
  Step(6);
  AudioListener::set_pause(true);
  Step(6);
  AudioListener::set_pause(false);
  listener->set_enabled(false);
  Step(6);
  listener->set_enabled(true);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  Step(6);

  EXPECT_FLOAT_EQ(LeftAt(0.05), 0.5f);
  EXPECT_FLOAT_EQ(LeftAt(0.15), 0.0f);   // paused source
  EXPECT_FLOAT_EQ(LeftAt(0.25), 0.25f);  // half the listener volume
  EXPECT_FLOAT_EQ(LeftAt(0.35), 0.0f);   // paused listener
  EXPECT_FLOAT_EQ(LeftAt(0.45), 0.0f);   // no listener enabled
  EXPECT_FLOAT_EQ(LeftAt(0.55), 0.0f);   // stopped

  // A time set before Play is where it starts.
  source->set_loop(false);
  source->set_time(0.005f);
  EXPECT_FLOAT_EQ(source->time(), 0.005f);
  source->Play();
  Step(1);
  EXPECT_FALSE(source->isPlaying());  // the 5 ms left of the clip are over
  EXPECT_FLOAT_EQ(LeftAt(0.6 + 0.004), 0.25f);  // the listener is still at half
  EXPECT_FLOAT_EQ(LeftAt(0.6 + 0.006), 0.0f);
}

TEST_F(AudioSources, SpatialSoundsFadeWithDistanceToTheListener) {
  struct Case {
    AudioRolloffMode mode;
    float blend, minDistance, maxDistance, distance, gain;
  };
  const Case cases[] = {
      {AudioRolloffMode::Logarithmic, 1, 1, 500, 0.5f, 1.0f},
      {AudioRolloffMode::Logarithmic, 1, 1, 500, 4, 0.25f},
      {AudioRolloffMode::Logarithmic, 1, 1, 10, 40, 0.1f},  // held at the far end
      {AudioRolloffMode::Logarithmic, 0.5f, 1, 500, 4, 0.625f},
      {AudioRolloffMode::Logarithmic, 0, 1, 500, 4, 1.0f},
      {AudioRolloffMode::Linear, 1, 0, 10, 2.5f, 0.75f},
      {AudioRolloffMode::Linear, 1, 0, 10, 12, 0.0f},
  };
  AudioSource* source = Source("S", nullptr);
  for (const Case& c : cases) {
    source->set_rolloffMode(c.mode);
    source->set_spatialBlend(c.blend);
    source->set_minDistance(c.minDistance);
    source->set_maxDistance(c.maxDistance);
    EXPECT_NEAR(source->SpatialGain(c.distance), c.gain, 1e-4f) << "distance " << c.distance << " blend " << c.blend;
  }

  // In the scene: a fully spatial source 4 units away is heard at a quarter.
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioSource* far = Source("Far", Constant("hum", 0.8f, 48000));
  far->set_spatialBlend(1.0f);
  far->set_rolloffMode(AudioRolloffMode::Logarithmic);
  far->transform()->set_position({0, 0, 4});
  far->Play();
  Step(6);
  EXPECT_FLOAT_EQ(LeftAt(0.05), 0.2f);
}

TEST_F(AudioSources, TheKeptOutputIsWrittenAsAStereoWav) {
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  Source("Awake", Constant("hum", 0.5f, 4800), true);
  Step(12);
  ASSERT_TRUE(AudioOutput::Shutdown());
  std::ifstream in(capture_, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  WavData wav;
  ASSERT_TRUE(DecodeWav(bytes, wav, capture_.string()));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.frequency, AudioOutput::kSampleRate);
  EXPECT_EQ(wav.frameCount(), 9600u);  // 12 frames of 1/60 s
  EXPECT_NEAR(wav.samples[200], 0.5f, 1e-4f);
  EXPECT_NEAR(wav.samples[9601], 0.0f, 1e-4f);  // after the 0.1 s clip
}

}  // namespace

namespace {

TEST_F(AudioSources, ASoundOutlivesItsClipAndKeepsTheSamplesItStartedWith) {
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioClip* clip = Constant("hum", 0.5f, 48000);
  AudioSource* source = Source("S", clip);
  source->Play();
  Step(3);
  // New samples written while it plays go to a copy; the sound goes on.
  std::vector<float> loud(4000, 1.0f);
  clip->SetData(loud, 4000);  // 0.083 to 0.167 s into the clip
  EXPECT_FLOAT_EQ(clip->data()[4500], 1.0f);
  // The bundle holding the clip unloads: the clip is gone, the sound is not.
  Object::DestroyImmediate(clip);
  Step(3);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(LeftAt(0.09), 0.5f);
}

}  // namespace
