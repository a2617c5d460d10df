#include "engine/anim/animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Animator::Awake() {
  // States listed in data start their layers.
  for (const State& s : states) {
    if (s.layer < 0) continue;
    EnsureLayer(s.layer);
    StateInfo& info = layers_[static_cast<std::size_t>(s.layer)];
    if (info.name.empty()) info = StateInfo{s.name, 0.0f, s.length};
  }
}

void Animator::EnsureLayer(int layer) {
  if (layer >= layerCount()) layers_.resize(static_cast<std::size_t>(layer) + 1);
}

const Animator::State* Animator::FindState(std::string_view name, int layer) const {
  for (const State& s : states)
    if (s.name == name && (layer < 0 || s.layer == layer)) return &s;
  return nullptr;
}

void Animator::AddState(std::string name, float length, int layer) {
  if (layer < 0) {
    Debug::LogError("Animator on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                    ": a state's layer can't be negative (" + name + ")");
    return;
  }
  for (State& s : states)
    if (s.name == name && s.layer == layer) {
      s.length = length;
      return;
    }
  states.push_back(State{name, length, layer});
  EnsureLayer(layer);
  StateInfo& info = layers_[static_cast<std::size_t>(layer)];
  if (info.name.empty()) info = StateInfo{std::move(name), 0.0f, length};
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  const State* state = FindState(stateName, layer);
  if (!state) {
    Debug::LogWarning("Animator on " + (gameObject() ? gameObject()->name() : std::string("?")) + ": state " +
                      std::string(stateName) + " could not be found");
    return;
  }
  EnsureLayer(state->layer);
  StateInfo& info = layers_[static_cast<std::size_t>(state->layer)];
  const bool same = info.name == state->name;
  info.name = state->name;
  info.length = state->length;
  if (std::isfinite(normalizedTime))
    info.normalizedTime = normalizedTime;
  else if (!same)
    info.normalizedTime = 0.0f;
}

void Animator::Update(float deltaTime) {
  if (!std::isfinite(deltaTime)) return;
  for (StateInfo& info : layers_) {
    if (info.name.empty()) continue;
    // A state of no length stays at its end.
    info.normalizedTime = info.length > 0.0f ? info.normalizedTime + deltaTime * speed / info.length : 1.0f;
  }
}

void Animator::Update() { Update(Time::deltaTime()); }

Animator::StateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return StateInfo{};
  return layers_[static_cast<std::size_t>(layer)];
}

}  // namespace engine
