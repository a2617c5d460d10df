/*
 * Makes the animation types known to the type registry and hooks clip creation into model loading.
 * RegisterAnimTypes does both; AddModelClips then runs as a callback and adds a model's clips to
 * the assets it is given.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animation.h"
#include "engine/anim/gltf_animation.h"
#include "engine/anim/ik_solver.h"
#include "engine/anim/jiggle_animation.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/anim/playable_director.h"
#include "engine/anim/timeline_asset.h"
#include "engine/core/world.h"
#include "engine/data/asset_loaders.h"
#include "engine/data/type_registry.h"

namespace engine {
namespace {

// A model's animations come with its other assets.
void AddModelClips(const GltfModel& model, const std::string& name, std::vector<Object*>& assets) {
  // The world takes ownership of each clip; the asset list gets the plain pointer AdoptAsset
  // returns.
  for (std::unique_ptr<AnimationClip>& clip : ClipsFromGltf(model, name))
    assets.push_back(World::Get().AdoptAsset(std::move(clip)));
}

}  // namespace

void RegisterAnimTypes() {
  SetModelAssetExtension(&AddModelClips);
  // Registration also matters to animation curves: AnimationBindings looks a component up in the
  // registry to reach its float fields by name.
  TypeRegistry::RegisterComponent<Animator>();
  TypeRegistry::RegisterComponent<Animation>();
  TypeRegistry::RegisterComponent<PlayableDirector>();
  TypeRegistry::RegisterComponent<JiggleAnimation>();
  TypeRegistry::RegisterComponent<LookAtIK>();
  TypeRegistry::RegisterComponent<ParticleSystem>();
  TypeRegistry::RegisterComponent<ParticleSystemRenderer>();
  TypeRegistry::RegisterDataAsset<AnimationClip>();
  TypeRegistry::RegisterDataAsset<AnimatorController>();
  TypeRegistry::RegisterDataAsset<Avatar>();
  TypeRegistry::RegisterDataAsset<TimelineAsset>();
}

}  // namespace engine
