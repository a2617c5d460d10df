// RegisterAnimTypes: puts the animation components (Animator, Animation,
// PlayableDirector, JiggleAnimation, IK solvers) and assets (clips,
// controllers, avatars, timelines) in the type registry, so that scene,
// prefab and data files can hold them, and lets glTF models bring their
// animations as clips.
#pragma once

namespace engine {

void RegisterAnimTypes();

}  // namespace engine
