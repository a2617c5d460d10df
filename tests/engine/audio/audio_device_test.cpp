// The device path: SDL2's callback thread pulls the mix. SDL's "disk" driver
// stands in for a sound card (it plays into a file at the real pace), so the
// test runs anywhere.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class AudioDevice : public testing_support::TestWorld {};

TEST_F(AudioDevice, TheDeviceThreadPullsWhatSourcesPlay) {
  const std::string dir = std::filesystem::temp_directory_path() / ("craft-device-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir + "/device.raw").c_str(), 1);
  AudioOutput::Start({.tryDevice = true, .capturePath = dir + "/kept.wav"});
  ASSERT_TRUE(AudioOutput::usingDevice()) << CapturedText();
  EXPECT_TRUE(Logged(LogLevel::Info, "Audio: playing through the disk audio device"));

  GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioClip* clip = AudioClip::Create("hum", 48000, 1, AudioOutput::kSampleRate);
  std::vector<float> level(48000, 0.5f);
  clip->SetData(level, 0);
  GameObject* go = GameObject::Create("S");
  auto* source = go->AddComponent<AudioSource>();
  source->set_playOnAwake(false);
  source->set_clip(clip);
  source->Play();
  // The device pulls at its own pace: wait until it has taken a tenth of a second.
  std::vector<float> kept;
  for (int i = 0; i < 400 && kept.size() < 9600; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Step();
    kept = AudioOutput::captured();
  }
  ASSERT_GE(kept.size(), 9600u);
  int loud = 0;
  for (float v : kept) loud += v == 0.5f;
  EXPECT_GT(loud, 4800);  // most of it is the hum, both channels
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(AudioOutput::record().empty());  // the record is the null sink's
  EXPECT_TRUE(AudioOutput::Shutdown());
  EXPECT_FALSE(AudioOutput::usingDevice());
  std::filesystem::remove_all(dir);
}

}  // namespace
