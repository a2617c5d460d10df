// AudioListener: the ears of the scene, usually on the main camera. Nothing is
// heard while no listener is enabled; spatial sounds fade with their distance
// to it. The global volume and pause apply to everything heard.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
  ENGINE_COMPONENT(AudioListener)


 public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) = default;

  // The volume of everything heard, 0 to 1 (default 1).
  static float volume();
  static void set_volume(float volume);
  // Holds every sound where it is, silent, until resumed.
  static bool pause();
  static void set_pause(bool paused);

  // The first enabled listener, or null.
  static AudioListener* current();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace engine
