/*
 * Keeps the global volume and pause, and a list of enabled listeners in the order they were
 * enabled. OnEnable and OnDisable maintain the list, and current picks from it.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {
namespace {

struct ListenerState {
  float volume = 1.0f;
  bool pause = false;
  std::vector<AudioListener*> enabled;
};

ListenerState& L() {
  static ListenerState state;
  return state;
}

}  // namespace

float AudioListener::volume() { return L().volume; }
// 1.5 becomes 1, while NaN and infinity become 0.
void AudioListener::set_volume(float volume) { L().volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
bool AudioListener::pause() { return L().pause; }
void AudioListener::set_pause(bool paused) { L().pause = paused; }

AudioListener* AudioListener::current() {
  for (AudioListener* l : L().enabled)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioListener::OnEnable() {
  AudioOutput::Attach();
  std::vector<AudioListener*>& list = L().enabled;
  // Enabling twice must not add a second entry.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void AudioListener::OnDisable() { std::erase(L().enabled, this); }
// Repeats OnDisable's removal, harmless if already done, so no dangling pointer stays listed.
void AudioListener::OnDestroy() { std::erase(L().enabled, this); }

}  // namespace engine
