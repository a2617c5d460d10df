// A behaviour that writes every callback it receives into a shared journal,
// so tests can assert the order of callbacks across objects.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace core_tests {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)

 public:
  std::string label = "r";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { Journal().push_back(label + "." + what); }
};

inline Recorder* AddRecorder(engine::GameObject* go, const std::string& label) {
  Recorder* r = go->AddComponent<Recorder>();
  r->label = label;
  return r;
}

}  // namespace core_tests
