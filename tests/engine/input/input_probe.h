// Test helpers for the input library: a behaviour that writes what it reads
// from Input into a journal, in Update and in FixedUpdate, so that tests can
// compare frame and step readings against a table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace input_tests {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// The readings of one call, e.g. "down up", or "" when nothing happened.
using Reading = std::function<std::string()>;

// The edges of mouse button 0.
inline std::string MouseEdges() {
  std::string s;
  if (engine::Input::GetMouseButtonDown(0)) s += " down";
  if (engine::Input::GetMouseButtonUp(0)) s += " up";
  return s;
}

// Every touch as "id:Phase".
inline std::string TouchPhases() {
  std::string s;
  for (const engine::Touch& t : engine::Input::touches())
    s += " " + std::to_string(t.fingerId) + ":" + engine::TouchPhaseName(t.phase);
  return s;
}

// Notes "F<frame><reading>" in Update and "S<frame><reading>" in FixedUpdate
// whenever the reading is not empty.
class Probe : public engine::Behaviour {
  ENGINE_COMPONENT(Probe)

 public:
  Reading reading = MouseEdges;
  void FixedUpdate() override { Note("S"); }
  void Update() override { Note("F"); }

 private:
  void Note(const char* where) {
    const std::string r = reading();
    if (!r.empty()) Journal().push_back(where + std::to_string(engine::Time::frameCount()) + r);
  }
};

}  // namespace input_tests
