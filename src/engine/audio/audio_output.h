// AudioOutput: where the mixer's sound goes. In a window it opens the audio
// device (SDL2), whose callback thread pulls the mix; without a device, and in
// every headless run, a mixer thread mixes up to the frame clock at the end
// of each frame into the null sink, so headless output is the same on every
// run. Either way the mixed output can be kept and written as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_sink.h"

namespace engine {

class AudioSource;

class AudioOutput {
 public:
  static constexpr int kSampleRate = 48000;

  struct Settings {
    bool tryDevice = false;   // open the audio device (windowed runs)
    std::string capturePath;  // write the mixed output here at Shutdown; empty: don't keep it
  };
  // Chooses the output and says once, at info level, when there is no device.
  static void Start(const Settings& settings);
  // Closes the device, stops the mixer thread and writes the capture file.
  // False when the capture file could not be written (the error is logged).
  static bool Shutdown();

  // The mixer (Attach first, so the current world's frames drive it).
  static AudioMixer& mixer();
  static bool usingDevice();
  // What the null sink heard started (empty while a device plays).
  static std::vector<PlayRecord> record();
  // The mixed output kept for the capture file so far (interleaved stereo).
  static std::vector<float> captured();

  // The output frame at which a sound started in this frame begins.
  static std::int64_t ScheduleFrame();

  // The frame hook (installed with the first source or listener of a world):
  // listener and spatial settings to the mixer, then, without a device, the
  // mix up to the frame clock.
  static void Attach();
  static void RegisterSource(AudioSource* source);
  static void UnregisterSource(AudioSource* source);
  static void EndFrame();
};

}  // namespace engine
