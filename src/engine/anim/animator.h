// Animator: plays animation states by name, one state per layer, each with a
// normalized time (0 at its start, 1 after one length) that advances by the
// frame's scaled delta times `speed` while the animator is enabled, or by
// hand with Update(deltaTime). States are listed with their lengths; the
// first state of each layer plays from the start. This is the part of the
// animator the support library needs (advancing by a given time); the
// controller assets, parameters and cross-fades come with the full animator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/mathf.h"
#include "engine/data/fields.h"

namespace engine {

class Animator : public Behaviour {
  ENGINE_COMPONENT(Animator)
  ENGINE_FIELDS(Animator, FIELD(speed), FIELD(states))

 public:
  // A state the animator can play: its name, its length in seconds (at
  // speed 1) and its layer.
  struct State {
    ENGINE_FIELDS(State, FIELD(name), FIELD(length), FIELD(layer))

   public:
    std::string name;
    float length = 1.0f;
    int layer = 0;
  };

  // What a layer plays now.
  struct StateInfo {
    std::string name;  // empty when the layer plays nothing
    float normalizedTime = 0.0f;
    float length = 0.0f;
  };

  float speed = 1.0f;
  std::vector<State> states;

  // Lists a state (replacing one of the same name and layer). The first
  // state of a layer starts playing at once.
  void AddState(std::string name, float length = 1.0f, int layer = 0);

  // Plays `stateName` on `layer` (-1: the first layer that has it) from
  // `normalizedTime`; NegativeInfinity keeps the time when the state already
  // plays and starts a new one at 0. An unknown state is logged and ignored.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = Mathf::NegativeInfinity);

  // Advances every layer by deltaTime * speed seconds.
  void Update(float deltaTime);
  void Update() override;
  void Awake() override;

  int layerCount() const { return static_cast<int>(layers_.size()); }
  // The layer's state; an empty info for a layer out of range.
  StateInfo GetCurrentAnimatorStateInfo(int layer) const;

 private:
  void EnsureLayer(int layer);
  const State* FindState(std::string_view name, int layer) const;
  std::vector<StateInfo> layers_;
};

}  // namespace engine
