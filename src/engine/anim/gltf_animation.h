// Turns the animations of a loaded glTF model into AnimationClips whose
// curves name the nodes by their path below the model's root object (as the
// model's prefab lays them out), so that an Animator on that root plays them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/data/gltf_loader.h"

namespace engine {

// One clip per animation, named after it (or "<modelName>_clip<i>"),
// clamped; weights channels become one "blendShape.<name>" curve per
// blend shape of the node's mesh.
std::vector<std::unique_ptr<AnimationClip>> ClipsFromGltf(const GltfModel& model, const std::string& modelName);

// The node's path below the model's root ("Hips/Spine"), names as the
// prefab gives them.
std::string GltfNodePath(const GltfModel& model, int node);

}  // namespace engine
