// Component: a piece of behaviour or data attached to a GameObject. Every
// concrete component class names itself once with ENGINE_COMPONENT, which
// gives it its type name and the copy used by Instantiate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // A copy of this component with its fields, for Instantiate. Classes get it
  // from ENGINE_COMPONENT.
  virtual std::unique_ptr<Component> Clone() const = 0;
  const char* TypeName() const override { return "Component"; }
  // Only one component of this type may sit on an object (Transform).
  virtual bool IsTransform() const { return false; }

 protected:
  Component() = default;
  Component(const Component& other) : Object(other) {}
  void DestroyNow() override;

  // Lifecycle hooks the GameObject drives; Behaviour turns them into the
  // script callbacks.
  virtual void InternalAwake() {}
  virtual void InternalActivate() {}
  virtual void InternalDeactivate() {}
  virtual void InternalDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
};

}  // namespace engine

// Names a concrete component class: its type name and its copy.
#define ENGINE_COMPONENT(Class)                                                          \
 public:                                                                                 \
  static constexpr const char* kTypeName = #Class;                                       \
  const char* TypeName() const override { return kTypeName; }                            \
  std::unique_ptr<::engine::Component> Clone() const override {                          \
    return std::unique_ptr<::engine::Component>(new Class(*this));                       \
  }                                                                                      \
                                                                                         \
 private:
