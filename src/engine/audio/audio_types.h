// Registers the audio components (AudioSource, AudioListener) with the type
// registry, so scenes and prefabs can name them.
#pragma once

namespace engine {

void RegisterAudioTypes();

}  // namespace engine
