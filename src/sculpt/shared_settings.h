// SharedSettings: a settings record handed to a controller by reference. The
// controller keeps its own record (set in the scene) and uses it until
// someone hands it a record that lives on another object; writes then land
// in that shared record, and once its owner is gone the own record is used
// again.
#pragma once

#include "engine/core/object.h"

template <class T>
class SharedSettings {
 public:
  // The record in use: the shared one while its owner lives, else `own`.
  T& Get(T& own) const { return (record_ && owner_) ? *record_ : own; }
  // Hands over `record`, which lives on `owner`; null goes back to `own`.
  void Set(T* record, const engine::Object* owner) {
    record_ = owner ? record : nullptr;
    owner_ = const_cast<engine::Object*>(owner);
  }
  T* record() const { return (record_ && owner_) ? record_ : nullptr; }
  engine::Object* owner() const { return owner_.get(); }

 private:
  T* record_ = nullptr;
  engine::Ref<engine::Object> owner_;
};
