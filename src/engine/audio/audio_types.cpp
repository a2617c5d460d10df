/*
 * Registers the two audio component types, source and listener, with the type registry in one
 * call.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/data/type_registry.h"

namespace engine {

void RegisterAudioTypes() {
  TypeRegistry::RegisterComponent<AudioSource>();
  TypeRegistry::RegisterComponent<AudioListener>();
}

}  // namespace engine
