/*
 * Copies a game object and its subtree, then places the copy under a parent or at the root of a
 * scene. The work runs in passes: collect the originals, reserve a link for each object and
 * component, clone them, rebuild the hierarchy, set scene and pose, register behaviours, and
 * activate last. Both Instantiate overloads end in World::InstantiateTree. The order matters
 * because activation runs callbacks, which must find the tree linked, placed and registered.
 */
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Pair {
  const GameObject* original;
  GameObject* copy;
};

// Lists the tree in pre-order, so a parent comes before its children; the hierarchy pass depends
// on that. A destroyed child is left out together with its subtree.
void Collect(const GameObject* go, std::vector<const GameObject*>& out) {
  out.push_back(go);
  for (Transform* child : go->transform()->children())
    if (!child->gameObject()->destroyed()) Collect(child->gameObject(), out);
}

}  // namespace

GameObject* World::InstantiateTree(const GameObject* original, Transform* parent, bool instantiateInWorldSpace,
                            const Vector3* position, const Quaternion* rotation) {
  if (!original || original->destroyed()) {
    Debug::LogError("Instantiate: the object to copy is missing");
    return nullptr;
  }
  // Refused before anything is created, so a failed call leaves no partial copy behind.
  if (parent && (!parent->gameObject() || parent->gameObject()->destroyed() || parent->gameObject()->destroyingNow_)) {
    Debug::LogError("Instantiate: can't place a copy of " + original->name() + " under a parent being destroyed");
    return nullptr;
  }
  World& w = World::Get();
  std::vector<const GameObject*> originals;
  Collect(original, originals);

  // Reserve a link for every copy first, so references between the copies
  // can be rewired while the components are copied.
  RefRemap::Map map;
  for (const GameObject* go : originals) {
    map[go->link().get()] = std::make_shared<ObjectLink>();
    for (const auto& c : go->components()) map[c->link().get()] = std::make_shared<ObjectLink>();
  }

  std::vector<Pair> pairs;
  pairs.reserve(originals.size());
  {
    // Remapping is in force only for this block. It ends before the callbacks run, so objects they
    // create are not affected.
    RefRemap::Scope scope(&map);
    for (const GameObject* go : originals) {
      // The reserved link goes to the next object constructed, so this call must come directly
      // before the construction it is meant for.
      RefRemap::ReserveNextLink(map[go->link().get()]);
      GameObject* copy = w.AdoptGameObject(std::unique_ptr<GameObject>(new GameObject(go->name())));
      copy->activeSelf_ = go->activeSelf();
      copy->layer_ = go->layer();
      copy->tag_ = go->tag();
      copy->set_hideFlags(go->hideFlags());
      for (const auto& c : go->components()) {
        if (c->destroyed()) continue;
        RefRemap::ReserveNextLink(map[c->link().get()]);
        std::unique_ptr<Component> clone = c->Clone();
        // Clears the reservation: if Clone gave null, its unused link would otherwise pass to the
        // next object made.
        RefRemap::ReserveNextLink(nullptr);
        if (!clone) continue;
        Component* raw = clone.get();
        raw->gameObject_ = copy;
        if (raw->IsTransform()) {
          copy->transform_ = static_cast<Transform*>(raw);
          // The Transform goes to the front of the list, whatever its place among the original's
          // components.
          copy->components_.insert(copy->components_.begin(), std::move(clone));
        } else {
          copy->components_.push_back(std::move(clone));
        }
      }
      pairs.push_back({go, copy});
    }
  }

  // Rebuild the hierarchy among the copies, in the original order.
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    const Transform* originalParent = pairs[i].original->transform()->parent();
    // Pre-order puts the parent at a smaller index. For A with children B and C, and D under B,
    // the list is A, B, D, C: C at i = 3 finds A at j = 0 and is appended after B, which keeps the
    // sibling order.
    for (std::size_t j = 0; j < i; ++j)
      if (pairs[j].original->transform() == originalParent) {
        Transform* t = pairs[i].copy->transform();
        t->parent_ = pairs[j].copy->transform();
        t->parent_->children_.push_back(t);
        break;
      }
  }

  GameObject* root = pairs.front().copy;
  root->set_name(original->name() + "(Clone)");
  // A parent outside every scene gives a null scene, so the copy stays a template and is not
  // activated below. Without a parent the active scene is used, and one is created if there is
  // none.
  Scene* scene = parent ? parent->gameObject()->scene() : w.activeScene();
  if (!scene && !parent) {
    scene = w.CreateScene("Untitled");
    w.SetActiveScene(scene);
  }
  for (Pair& p : pairs) p.copy->scene_ = scene;

  Transform* rt = root->transform();
  if (parent) {
    Vector3 worldPos = original->transform()->position();
    Quaternion worldRot = original->transform()->rotation();
    rt->parent_ = parent;
    parent->children_.push_back(rt);
    if (instantiateInWorldSpace) {
      // Set after the link to the parent, so the world pose is worked out against the new parent.
      // Without instantiateInWorldSpace the copy isn't moved to the original's world pose.
      rt->set_position(worldPos);
      rt->set_rotation(worldRot);
    }
  } else if (scene) {
    w.AddRoot(scene, root);
  }
  // An explicit pose is applied last and so wins over the one taken from the original.
  if (position) rt->set_position(*position);
  if (rotation) rt->set_rotation(*rotation);

  for (Pair& p : pairs)
    for (const auto& c : p.copy->components())
      // Copies start their own life: their copy constructors leave the
      // callback flags fresh.
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) w.RegisterBehaviour(b);
  // The callbacks run by RefreshActive may destroy the root, so it is held by a Ref rather than
  // read through the raw pointer afterwards.
  Ref<GameObject> made = root;
  if (scene) root->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
  // A copy that destroyed itself while waking comes back as null.
  return made.get();
}

namespace detail {
GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool instantiateInWorldSpace,
                            const Vector3* position, const Quaternion* rotation) {
  return World::InstantiateTree(original, parent, instantiateInWorldSpace, position, rotation);
}
}  // namespace detail

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
  return detail::InstantiateTree(original, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  // The false only skips taking over the original's world pose; the given position and rotation
  // are still set in world space.
  return detail::InstantiateTree(original, parent, false, &position, &rotation);
}

}  // namespace engine
