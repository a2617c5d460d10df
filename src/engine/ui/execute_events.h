// ExecuteEvents: sends one kind of event to the handlers of an object (its
// active and enabled components implementing the interface), or to the
// first object up the hierarchy that has one.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace ExecuteEvents {

template <class Handler>
bool CanHandle(GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (const auto& c : go->components()) {
    if (c->destroyed()) continue;
    auto* h = dynamic_cast<Handler*>(c.get());
    if (!h) continue;
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || b->isActiveAndEnabled()) return true;
  }
  return false;
}

// Calls f(handler) on every live handler of the object; true when there was one.
template <class Handler, class F>
bool Execute(GameObject* go, F&& f) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<Ref<Component>> list;
  for (const auto& c : go->components())
    if (!c->destroyed() && dynamic_cast<Handler*>(c.get())) list.emplace_back(c.get());
  bool any = false;
  for (const Ref<Component>& ref : list) {
    Component* c = ref.get();
    if (!c) continue;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && !b->isActiveAndEnabled()) continue;
    f(*dynamic_cast<Handler*>(c));
    any = true;
  }
  return any;
}

// The object at or above `go` that handles the event, or null.
template <class Handler>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (CanHandle<Handler>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Sends the event to the first handler up the hierarchy; returns its object.
template <class Handler, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& f) {
  GameObject* target = GetEventHandler<Handler>(go);
  if (target) Execute<Handler>(target, f);
  return target;
}

}  // namespace ExecuteEvents

}  // namespace engine
