// Helpers: operations on scene objects and lists that the whole game shares:
// component searches over the loaded scenes that skip templates and assets,
// a weighted random pick and a repeatable shuffle (both on the shared
// generator, with an exact number and order of draws), placing one object
// onto another, hierarchy searches by name and tag, layers, component copy
// and a few small text and index helpers.
#pragma once

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/vector.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/type_registry.h"
#include "engine/render/camera.h"
#include "support/helpers/field_copy.h"

namespace Nivo::Helpers {

// The shared generator as the helpers draw from it: an integer in [min, max).
// Tests pass a generator of their own with the same Range.
struct EngineRandom {
  int Range(int min, int max) const { return engine::Random::Range(min, max); }
};

class Helpers {
 public:
  // The corners of a UI rectangle, reused by isAnyRendererOrGraphicVisible.
  static std::array<engine::Vector3, 4> tempCorners;

  // --- component searches ---

  // Every loaded component of type T, active or not, minus those on
  // non-scene objects; then, with `onlyEnabled`, minus those whose object is
  // not active in the hierarchy; then, with a `scene` name, minus those of
  // other scenes. In search order: scenes (the kept-across-loads one first,
  // then load order), hierarchy pre-order, component order.
  template <class T>
  static std::vector<T*> FindComponents(bool onlyEnabled, std::string_view scene = {}) {
    std::vector<T*> items = engine::World::Get().FindObjectsOfType<T>(true);
    RemoveNonSceneObjects(&items);
    if (onlyEnabled) RemoveDisabledObjects(&items);
    if (!scene.empty())
      std::erase_if(items, [&](T* c) { return !c->gameObject()->scene() || c->gameObject()->scene()->name() != scene; });
    return items;
  }
  template <class T>
  static T* FindComponent(bool onlyEnabled) {
    std::vector<T*> items = FindComponents<T>(onlyEnabled);
    return items.empty() ? nullptr : items.front();
  }

  // True for a missing object and for objects outside every scene or in a
  // scene without a name (templates, assets).
  static bool isNonSceneObject(const engine::GameObject* go);
  template <class T>
  static void RemoveNonSceneObjects(std::vector<T*>* items) {
    if (!items) return;
    std::erase_if(*items, [](T* c) { return !c || isNonSceneObject(c->gameObject()); });
  }
  template <class T>
  static void RemoveDisabledObjects(std::vector<T*>* items) {
    if (!items) return;
    std::erase_if(*items, [](T* c) { return !c || !c->gameObject()->activeInHierarchy(); });
  }

  // --- random picks ---

  // A weighted pick in one pass with one draw per weighted item: each item of
  // weight w > 0 is taken when a draw in [0, total + w) lands at or above the
  // running total. Items of weight 0 (or below) are skipped without a draw.
  // -1 when no item has a positive weight.
  template <class T, class W, class R = EngineRandom>
  static int RandomIndex(const std::vector<T>& items, W&& weightFunc, R&& random = R{}) {
    int result = -1;
    long long total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const long long w = static_cast<long long>(weightFunc(items[i]));
      if (w <= 0) continue;
      if (total + w > INT_MAX) {
        engine::Debug::LogError("Helpers.RandomIndex: weights add up beyond the integer range; ignoring item " +
                                std::to_string(i));
        continue;
      }
      const long long next = total + w;
      if (random.Range(0, static_cast<int>(next)) >= total) result = static_cast<int>(i);
      total = next;
    }
    return result;
  }
  // The item at RandomIndex, none when it is -1.
  template <class T, class W, class R = EngineRandom>
  static std::optional<T> Random(const std::vector<T>& items, W&& weightFunc, R&& random = R{}) {
    const int i = RandomIndex(items, std::forward<W>(weightFunc), std::forward<R>(random));
    if (i < 0) return std::nullopt;
    return items[static_cast<std::size_t>(i)];
  }

  // `numShuffles` backward Fisher-Yates passes: for i from count - 1 down to
  // 1, draw j in [0, i] and swap the elements at j and i when they differ.
  template <class T, class R = EngineRandom>
  static void Shuffle(std::vector<T>& list, int numShuffles, R&& random = R{}) {
    for (int pass = 0; pass < numShuffles; ++pass)
      for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        const int j = random.Range(0, i + 1);
        if (j != i) std::swap(list[static_cast<std::size_t>(j)], list[static_cast<std::size_t>(i)]);
      }
  }

  // --- transforms and hierarchies ---

  // Puts `source` on `target`: its world position becomes the target's plus
  // `offset`, its world rotation and local scale the target's; with
  // `reparent` the target becomes its parent (world pose kept).
  static void Teleport(engine::Transform* source, engine::Transform* target, bool reparent,
                       const engine::Vector3& offset = engine::Vector3(0.0f));
  // The first transform of root's hierarchy (root first, depth first,
  // inactive objects included) named like one of `names`, ignoring ASCII case.
  static engine::Transform* FindInChildren(engine::Transform* root, const std::vector<std::string>* names);
  // The first transform below root named exactly `name`; inactive ones only
  // when `includeDisabled`.
  static engine::Transform* FindChildNamed(engine::Transform* root, std::string_view name, bool includeDisabled);
  // The first object of root's hierarchy, root included, that carries `tag`.
  static engine::GameObject* FindChildWithTag(engine::Transform* root, std::string_view tag, bool includeDisabled);
  static void SetLayerRecursive(engine::GameObject* go, int layer);
  // Local position zero, local rotation identity, local scale one.
  static void Reset(engine::Transform* transform);
  // Destroys root's children at once, one at a time, until none is left.
  static void DestroyAllChildren(engine::Transform* root);
  // False as soon as an ancestor carries a tag other than "Untagged".
  static bool HasOnlyUntaggedParents(const engine::Transform* transform);

  // --- text and indices ---

  // The first character upper-cased (ASCII letters only) and the rest kept.
  static std::string UppercaseFirst(std::string_view s);
  // An index past the end of a list that loops from `loopStart`: below
  // `count` (or with fewer than 2 items) the index itself with loopAmount 0;
  // else loopStart + (index - loopStart) mod d with loopAmount = (index -
  // loopStart) div d, d = count - loopStart. A loopStart at or past the end
  // (d <= 0) is logged and gives the index.
  static int Loop(int index, int count, int loopStart, int& loopAmount);

  // --- components ---

  // Copies every serialized field (and, for behaviours, the enabled flag) of
  // `original` onto the component of the same exact type on `destination`,
  // added when there is none. Null, with a logged error, when the type can't
  // be made (an unregistered class known only through a base).
  template <class T>
  static T* CopyComponent(const T* original, engine::GameObject* destination) {
    if (!original || !destination) return nullptr;
    const engine::FieldList* fields = nullptr;
    void* (*owner)(engine::Object*) = nullptr;
    const engine::RegisteredType* registered = engine::TypeRegistry::FindFor(*original);
    if (registered && registered->type == std::type_index(typeid(*original))) {
      fields = registered->fields;
      owner = registered->fieldsOwner;
    } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      if (typeid(*original) == typeid(T)) {
        fields = &engine::FieldsOf<T>();
        owner = [](engine::Object* o) -> void* { return engine::FieldsOwnerOf(static_cast<T*>(o)); };
      }
    }
    if (!fields) {
      engine::Debug::LogError(std::string("Helpers.CopyComponent: can't make a ") + original->TypeName() + " on " +
                              destination->name());
      return nullptr;
    }
    engine::Component* target = nullptr;
    for (const auto& c : destination->components())
      if (!c->destroyed() && typeid(*c) == typeid(*original)) {
        target = c.get();
        break;
      }
    if (!target) {
      if (registered && registered->type == std::type_index(typeid(*original))) {
        target = destination->AddComponent(registered->CreateComponent());
      } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        target = destination->AddComponent<T>();
      }
    }
    if (!target) return nullptr;
    auto* source = const_cast<T*>(original);
    CopyFields(*fields, owner(target), owner(source));
    CopyEnabled(original, target);
    return dynamic_cast<T*>(target);
  }

  // True when the first UI graphic among the transform's active descendants
  // (the transform included) has a corner on `camForCulling`'s pixel
  // rectangle; without a graphic, when the first renderer is enabled, active
  // and was visible to some camera. False for a missing transform or camera.
  static bool isAnyRendererOrGraphicVisible(engine::Transform* trans, engine::Camera* camForCulling);

 private:
  static void CopyEnabled(const engine::Component* original, engine::Component* target);
};

}  // namespace Nivo::Helpers
