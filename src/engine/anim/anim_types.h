// RegisterAnimTypes: puts the animation and effect components (Animator,
// Animation, PlayableDirector, JiggleAnimation, IK solvers, particle systems)
// and assets (clips, controllers, avatars, timelines) in the type registry, so
// that scene, prefab and data files can hold them, and lets glTF models bring
// their animations as clips.
#pragma once

namespace engine {

// Calling it again is harmless.
void RegisterAnimTypes();

}  // namespace engine
