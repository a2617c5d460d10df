// Clips and controllers made in code for the animation tests, and a
// behaviour that counts the events it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/behaviour.h"
#include "engine/core/world.h"

namespace anim_tests {

// A clip in the world's pool, moving `path`'s localPosition.x from 0 to
// `to` over `seconds` (linear).
inline engine::AnimationClip* MoveClip(const std::string& name, const std::string& path, float to, float seconds = 1.0f,
                                       engine::WrapMode wrap = engine::WrapMode::Loop) {
  auto clip = std::make_unique<engine::AnimationClip>();
  clip->set_name(name);
  clip->wrapMode = wrap;
  engine::ClipCurve c;
  c.path = path;
  c.property = "localPosition";
  c.times = {0.0f, seconds};
  c.values = {0, 0, 0, to, 0, 0};
  clip->curves.push_back(c);
  return static_cast<engine::AnimationClip*>(engine::World::Get().AdoptAsset(std::move(clip)));
}

// Counts the calls of its methods listed for Invoke.
class EventCounter : public engine::Behaviour {
  ENGINE_COMPONENT(EventCounter)
  ENGINE_INVOKABLES(EventCounter, ENGINE_INVOKABLE(EventCounter, Hit), ENGINE_INVOKABLE(EventCounter, Other))

 public:
  void Hit() { ++hits; }
  void Other() { ++others; }
  int hits = 0;
  int others = 0;
};

}  // namespace anim_tests
