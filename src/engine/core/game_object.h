// GameObject: a node of a scene. It always has a Transform, holds its
// components, and carries the active flag, the layer, the tag and the scene
// it belongs to. Objects outside every scene are templates or assets: they
// get no callbacks and searches skip them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Scene;
class Transform;

class GameObject final : public Object {
 public:
  // A new object in the active scene (or, with `scene` null and
  // `asTemplate`, outside every scene).
  static GameObject* Create(std::string name = "GameObject");
  static GameObject* CreateIn(Scene* scene, std::string name = "GameObject");
  // A template: outside every scene, never awake, skipped by searches.
  static GameObject* CreateTemplate(std::string name = "GameObject");

  ~GameObject() override;
  const char* TypeName() const override { return "GameObject"; }

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  bool isTemplate() const { return scene_ == nullptr; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Adds a component of type T and, when the object is active, runs its
  // creation and enable callbacks before returning.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    return Attach(std::move(owned)) ? raw : nullptr;
  }
  // Attaches a component made elsewhere (the data layer's type registry).
  // An object being destroyed takes no new component: that logs an error and
  // gives null.
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  int componentCount() const { return static_cast<int>(components_.size()); }

  // The first active object with this name in any scene ("a/b" paths search
  // below root objects).
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Replaces the Transform by a derived one (a rect transform), keeping the
  // pose, the parent, the sibling index and the children.
  Transform* ReplaceTransform(std::unique_ptr<Transform> replacement);

  // Visits this object and every descendant in pre-order; `includeInactive`
  // false skips inactive subtrees.
  template <class F>
  void VisitTree(F&& f, bool includeInactive = true) const;

 private:
  friend class World;
  friend class Transform;
  friend class Scene;
  friend class Object;
  friend class Component;
  explicit GameObject(std::string name);
  GameObject(const GameObject&) = delete;

  bool Attach(std::unique_ptr<Component> component);
  void DestroyNow() override;
  void DestroyChildren();
  void RemoveComponent(Component* component);
  // Recomputes active-in-hierarchy for this subtree and runs the callbacks
  // of objects that changed.
  void RefreshActive(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();
  void SetSceneRecursive(Scene* scene);

  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int layer_ = 0;
  std::string tag_ = "Untagged";
};

}  // namespace engine

#include "engine/core/game_object_inl.h"
