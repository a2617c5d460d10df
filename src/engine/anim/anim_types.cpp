#include "engine/anim/anim_types.h"

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/data/type_registry.h"

namespace engine {

void RegisterAnimTypes() {
  TypeRegistry::RegisterComponent<ParticleSystem>();
  TypeRegistry::RegisterComponent<ParticleSystemRenderer>();
}

}  // namespace engine
