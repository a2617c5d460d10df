// Template members of GameObject and Component that walk the hierarchy.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

// This object is visited before its children are copied, so children that the visitor adds to it
// are visited too.
template <class F>
void GameObject::VisitTree(F&& f, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  // A destroyed object cuts off its whole subtree, even when inactive objects are included.
  if (destroyed()) return;
  f(const_cast<GameObject*>(this));
  // Children may be added or removed by the visitor: walk a copy.
  std::vector<Ref<Transform>> kids(transform_->children().begin(), transform_->children().end());
  // The copy holds Refs because visiting one child may destroy a later sibling, whose Ref then
  // tests false and is skipped.
  for (const Ref<Transform>& child : kids)
    if (child) child->gameObject()->VisitTree(f, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitTree(
      [&](GameObject* go) {
        // The walk has no early exit: after the first match the remaining objects are still
        // visited but no longer searched. Pre-order lets this object win over its descendants.
        if (!found) found = go->GetComponent<T>();
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitTree(
      [&](GameObject* go) {
        for (T* t : go->GetComponents<T>()) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    // Skips the object but keeps climbing, because an inactive object can have an active parent.
    // The search starts at this object, not at its parent.
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  // A component not attached to an object finds nothing; the forwarding methods below follow the
  // same rule.
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine
