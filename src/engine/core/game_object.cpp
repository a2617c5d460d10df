/*
 * Builds game objects, switches them on and off through the hierarchy, destroys them and finds
 * them by name or tag. Creation in a scene, SetActive and destruction of an active object all go
 * through RefreshActive, which recomputes activeInHierarchy_, runs the component hooks on a change
 * and goes on to the children. Hooks run game code that may destroy or move things, so the loops
 * that call them walk copies held by Ref and test again before each step. Removed components are
 * handed to World::Bury instead of being deleted on the spot.
 */
#include "engine/core/game_object.h"

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  World& w = World::Get();
  Scene* scene = w.activeScene();
  if (!scene) {
    scene = w.CreateScene("Untitled");
    w.SetActiveScene(scene);
  }
  return CreateIn(scene, std::move(name));
}

GameObject* GameObject::CreateIn(Scene* scene, std::string name) {
  World& w = World::Get();
  GameObject* go = w.AdoptGameObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  // The transform goes in before the object can become active, because RefreshActive walks the
  // transform's children.
  go->Attach(std::make_unique<Transform>());
  if (scene) {
    go->scene_ = scene;
    w.AddRoot(scene, go);
    go->RefreshActive(true);
  }
  return go;
}

// While scene_ is null RefreshActive yields false, so components added to a template wait without
// Awake.
GameObject* GameObject::CreateTemplate(std::string name) { return CreateIn(nullptr, std::move(name)); }

void GameObject::SetActive(bool active) {
  if (destroyed() || activeSelf_ == active) return;
  if (destroyingNow_) {
    if (active) Debug::LogError("Can't activate " + name() + ": it is being destroyed");
    return;
  }
  activeSelf_ = active;
  Transform* parent = transform_->parent();
  // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes:
  // the recomputed state stays false and no hooks run.
  RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  return Attach(std::move(component)) ? raw : nullptr;
}

bool GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  if (destroyed() || destroyingNow_) {
    Debug::LogError(std::string("Can't add a ") + raw->TypeName() + " to " + name() + ": it is being destroyed");
    raw->gameObject_ = nullptr;
    // The refused component never joined components_, so the base version is called directly,
    // which skips the hooks and the removal step.
    raw->Object::DestroyNow();
    World::Get().Bury(std::move(component));
    return false;
  }
  if (raw->IsTransform()) {
    if (transform_) {
      Debug::LogError("Can't add a second transform to " + name());
      raw->Object::DestroyNow();
      World::Get().Bury(std::move(component));
      return false;
    }
    transform_ = static_cast<Transform*>(raw);
    // The transform is kept at the front; ReplaceTransform relies on finding it there.
    components_.insert(components_.begin(), std::move(component));
    return true;
  }
  components_.push_back(std::move(component));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) World::Get().RegisterBehaviour(b);
  if (activeInHierarchy_) {
    if (!raw->awoken_) {
      raw->awoken_ = true;
      raw->InternalAwake();
    }
    // Awake may have destroyed the component or switched the object off. Reading raw here relies
    // on World::Bury not freeing it at once.
    if (!raw->destroyed() && activeInHierarchy_) raw->InternalActivate();
  }
  return true;
}

void GameObject::RemoveComponent(Component* component) {
  for (auto it = components_.begin(); it != components_.end(); ++it)
    if (it->get() == component) {
      // Taken out before the erase, which would otherwise delete the component while its own
      // DestroyNow is still running.
      std::unique_ptr<Component> owned = std::move(*it);
      components_.erase(it);
      World::Get().Bury(std::move(owned));
      return;
    }
}

void GameObject::RefreshActive(bool parentActive) {
  if (destroyed()) return;
  bool now = activeSelf_ && parentActive && scene_ != nullptr && !destroyingNow_;
  if (now != activeInHierarchy_) {
    // Stored before the hooks run, so they see the new state and a nested SetActive compares
    // against it.
    activeInHierarchy_ = now;
    if (now)
      ActivateComponents();
    else
      DeactivateComponents();
    // A callback may have destroyed this object (its transform is gone).
    if (destroyed() || !transform_) return;
  }
  // Callbacks may have changed the hierarchy: walk a copy.
  std::vector<Ref<Transform>> kids(transform_->children().begin(), transform_->children().end());
  // A child that a callback destroyed or moved elsewhere is skipped. The current
  // activeInHierarchy_ is passed on, not the value computed above, since a callback may have
  // switched this object again.
  for (const Ref<Transform>& child : kids)
    if (child && child->parent() == transform_) child->gameObject()->RefreshActive(activeInHierarchy_);
}

void GameObject::ActivateComponents() {
  // A component added by a hook is not in this copy, but Attach activates it itself because
  // activeInHierarchy_ is already true.
  std::vector<Ref<Component>> list(components_.size());
  for (std::size_t i = 0; i < components_.size(); ++i) list[i] = components_[i].get();
  for (const Ref<Component>& c : list) {
    if (!c || c->destroyingNow_ || !activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->InternalAwake();
    }
    if (c && activeInHierarchy_) c->InternalActivate();
  }
}

// A component that was never awoken has nothing to undo. If a hook switches the object back on,
// the remaining components are passed over.
void GameObject::DeactivateComponents() {
  std::vector<Ref<Component>> list(components_.size());
  for (std::size_t i = 0; i < components_.size(); ++i) list[i] = components_[i].get();
  for (const Ref<Component>& c : list)
    if (c && c->awoken_ && !activeInHierarchy_) c->InternalDeactivate();
}

// Only the scene pointers change here; active states stay as they were until RefreshActive runs.
void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_->children()) child->gameObject()->SetSceneRecursive(scene);
}

void GameObject::DestroyChildren() {
  // Callbacks of a dying child may add or move children: repeat on what is
  // left, then let go of any child still attached so that none keeps a
  // pointer to this transform.
  for (int round = 0; round < 8 && transform_->childCount() > 0; ++round) {
    std::vector<Ref<Transform>> kids(transform_->children().begin(), transform_->children().end());
    for (const Ref<Transform>& child : kids)
      if (child && child->parent() == transform_) child->gameObject()->DestroyNow();
  }
  std::vector<Transform*> left = transform_->children();
  for (Transform* child : left) child->DetachFromParent();
}

void GameObject::DestroyNow() {
  // A callback of this destroy that destroys the object again finds it
  // already under way: the outer call finishes the job.
  if (destroyed() || destroyingNow_) return;
  destroyingNow_ = true;
  destroying_ = true;
  // Switch the tree off first (OnDisable, routines stop), then OnDestroy.
  if (activeInHierarchy_) {
    activeSelf_ = false;
    RefreshActive(false);
  }
  // Children go first, so their OnDestroy runs before this object's.
  DestroyChildren();

  std::vector<Ref<Component>> list;
  // Last added goes first: with a transform, A and B attached in that order, the hooks run for B,
  // A, then the transform.
  for (std::size_t i = components_.size(); i-- > 0;) list.emplace_back(components_[i].get());
  for (const Ref<Component>& ref : list) {
    Component* c = ref.get();
    if (!c || c->destroyingNow_) continue;
    c->destroyingNow_ = true;
    c->destroying_ = true;
    if (c->awoken_) c->InternalDestroy();
  }
  // An OnDestroy above may have parented new children here, so they are cleared before the
  // transform goes.
  DestroyChildren();
  // Read before detaching, after which a former child would look like a root too.
  bool wasRoot = transform_->parent() == nullptr;
  transform_->DetachFromParent();
  if (wasRoot) World::Get().RemoveRoot(this);
  World& w = World::Get();
  std::vector<std::unique_ptr<Component>> owned = std::move(components_);
  components_.clear();
  // Component::DestroyNow would return at once because destroyingNow_ is already set, so the base
  // version is called. It runs on the whole list before the first component is buried.
  for (auto& c : owned) c->Object::DestroyNow();
  for (auto& c : owned) w.Bury(std::move(c));
  transform_ = nullptr;
  Object::DestroyNow();
}

Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
  Transform* old = transform_;
  Transform* fresh = replacement.get();
  fresh->gameObject_ = this;
  fresh->localPosition_ = old->localPosition_;
  fresh->localRotation_ = old->localRotation_;
  fresh->localScale_ = old->localScale_;
  fresh->parent_ = old->parent_;
  fresh->children_ = old->children_;
  // Overwriting the parent's entry in place keeps the object's position among its siblings.
  if (Transform* p = old->parent_)
    for (Transform*& sibling : p->children_)
      if (sibling == old) sibling = fresh;
  for (Transform* child : fresh->children_) child->parent_ = fresh;
  // The old transform lets go of the links that now belong to the replacement.
  old->parent_ = nullptr;
  old->children_.clear();
  transform_ = fresh;
  std::unique_ptr<Component> oldOwned = std::move(components_.front());
  components_.front() = std::move(replacement);
  // Called on the base because Component::DestroyNow refuses a transform whose object is still
  // alive.
  oldOwned->Object::DestroyNow();
  World::Get().Bury(std::move(oldOwned));
  return fresh;
}

static GameObject* FindByPath(std::string_view name) {
  World& w = World::Get();
  // "Level/Door/Handle" splits into head "Level", compared with root names only, and rest
  // "Door/Handle", looked up below that root.
  std::size_t slash = name.find('/');
  std::string_view head = slash == std::string_view::npos ? name : name.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
  for (Scene* scene : w.SearchOrder())
    for (GameObject* root : scene->GetRootGameObjects()) {
      if (root->destroyed() || root->name() != head) continue;
      // An inactive match does not end the search, since a later root of the same name may be
      // active.
      if (rest.empty()) {
        if (root->activeInHierarchy()) return root;
        continue;
      }
      Transform* t = root->transform()->Find(rest);
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  if (name.front() == '/') return FindByPath(name.substr(1));
  // A path that leads nowhere falls through to the plain search, which can still find an object
  // whose own name contains a slash.
  if (name.find('/') != std::string_view::npos) {
    if (GameObject* g = FindByPath(name)) return g;
  }
  GameObject* found = nullptr;
  for (Scene* scene : World::Get().SearchOrder())
    for (GameObject* root : scene->GetRootGameObjects()) {
      if (found) return found;
      root->VisitTree(
          [&](GameObject* go) {
            // The visitor returns nothing to end the walk, so the test on found keeps the first
            // match and not the last.
            if (!found && go->name() == name) found = go;
          },
          false);
    }
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  // Collects every match to return one, so it costs as much as the full list.
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* scene : World::Get().SearchOrder())
    for (GameObject* root : scene->GetRootGameObjects())
      root->VisitTree(
          [&](GameObject* go) {
            if (go->tag() == tag) out.push_back(go);
          },
          false);
  return out;
}

}  // namespace engine
