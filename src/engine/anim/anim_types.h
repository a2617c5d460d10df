// RegisterAnimTypes: puts the animation and effect components in the type
// registry so that scene and prefab files can name them.
#pragma once

namespace engine {

// ParticleSystem and ParticleSystemRenderer. Calling it again is harmless.
void RegisterAnimTypes();

}  // namespace engine
