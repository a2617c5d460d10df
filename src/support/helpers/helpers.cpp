/*
 * Implements the helpers that need no template. A missing object is met with an early return or a
 * failed cast, so callers may pass null pointers. Hierarchy searches make one tree visit and keep
 * the first hit. The header's templates rely on two functions here: the component searches filter
 * with isNonSceneObject, and CopyComponent ends with CopyEnabled.
 */
#include "support/helpers/helpers.h"

#include "engine/core/ascii_case.h"
#include "engine/core/behaviour.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Nivo::Helpers {
std::array<engine::Vector3, 4> Helpers::tempCorners;

bool Helpers::isNonSceneObject(const engine::GameObject* go) {
  // A missing object counts as non-scene, so the list filters drop it.
  if (!go) return true;
  const engine::HideFlags flags = go->hideFlags();
  if (flags == engine::HideFlags::NotEditable || flags == engine::HideFlags::HideAndDontSave) return true;
  const engine::Scene* scene = go->scene();
  return !scene || scene->name().empty();
}

void Helpers::Teleport(engine::Transform* source, engine::Transform* target, bool reparent,
                       const engine::Vector3& offset) {
  if (!source || !target) return;
  source->set_position(target->position() + offset);
  source->set_rotation(target->rotation());
  // The local scale is copied while the source still has its old parent; reparenting comes last
  // and keeps the world pose reached so far.
  source->set_localScale(target->localScale());
  if (reparent) source->SetParent(target, true);
}

engine::Transform* Helpers::FindInChildren(engine::Transform* root, const std::vector<std::string>* names) {
  if (!root || !names) return nullptr;
  engine::Transform* found = nullptr;
  root->gameObject()->VisitTree(
      [&](engine::GameObject* go) {
        // Once something is found, the remaining visits return at once, which keeps the first
        // match in visiting order.
        if (found) return;
        for (const std::string& name : *names)
          if (engine::EqualsIgnoringAsciiCase(go->name(), name)) {
            found = go->transform();
            return;
          }
      },
      true);
  return found;
}

engine::Transform* Helpers::FindChildNamed(engine::Transform* root, std::string_view name, bool includeDisabled) {
  if (!root) return nullptr;
  engine::Transform* found = nullptr;
  root->gameObject()->VisitTree(
      [&](engine::GameObject* go) {
        // The root is visited as well, so it is excluded here by comparison.
        if (!found && go->transform() != root && go->name() == name) found = go->transform();
      },
      includeDisabled);
  return found;
}

engine::GameObject* Helpers::FindChildWithTag(engine::Transform* root, std::string_view tag, bool includeDisabled) {
  if (!root || tag.empty()) return nullptr;
  engine::GameObject* found = nullptr;
  root->gameObject()->VisitTree(
      [&](engine::GameObject* go) {
        if (!found && go->CompareTag(tag)) found = go;
      },
      includeDisabled);
  return found;
}

void Helpers::SetLayerRecursive(engine::GameObject* go, int layer) {
  if (!go) return;
  go->VisitTree([&](engine::GameObject* g) { g->set_layer(layer); }, true);
}

void Helpers::Reset(engine::Transform* transform) {
  if (!transform) return;
  transform->set_localPosition(engine::Vector3(0.0f));
  transform->set_localRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  transform->set_localScale(engine::Vector3(1.0f));
}

void Helpers::DestroyAllChildren(engine::Transform* root) {
  if (!root) return;
  // Child 0 is taken each time because the list shrinks as children are destroyed at once; an
  // index counting upward would skip some.
  while (root->childCount() > 0) {
    const int before = root->childCount();
    engine::Object::DestroyImmediate(root->GetChild(0)->gameObject());
    // If the count did not drop, the loop would never end, so it logs an error and leaves the
    // remaining children in place.
    if (root->childCount() >= before) {
      engine::Debug::LogError("Helpers.DestroyAllChildren: a child of " + root->gameObject()->name() +
                              " could not be destroyed");
      return;
    }
  }
}

bool Helpers::HasOnlyUntaggedParents(const engine::Transform* transform) {
  if (!transform) return true;
  // The walk starts at the parent, so the transform's own tag has no influence.
  for (const engine::Transform* p = transform->parent(); p; p = p->parent())
    if (p->gameObject()->tag() != "Untagged") return false;
  return true;
}

std::string Helpers::UppercaseFirst(std::string_view s) {
  if (s.empty()) return std::string();
  std::string out(s);
  // Works on a single byte, so a first character outside ASCII is left as it is.
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// With count 5 and loopStart 2, the loop is 3 items long. Index 9 is 7 past the start, which gives
// loopAmount 2 and index 2 + 1 = 3. Index 5, the first past the end, gives loopAmount 1 and index
// 2.
int Helpers::Loop(int index, int count, int loopStart, int& loopAmount) {
  loopAmount = 0;
  if (index < count || count < 2) return index;
  const int d = count - loopStart;
  // Guards the division and remainder below, which need a positive loop length.
  if (d <= 0) {
    engine::Debug::LogError("Helpers.Loop: loop start " + std::to_string(loopStart) + " is not below the count " +
                            std::to_string(count));
    return index;
  }
  const int past = index - loopStart;
  loopAmount = past / d;
  return loopStart + past % d;
}

bool Helpers::isAnyRendererOrGraphicVisible(engine::Transform* trans, engine::Camera* camForCulling) {
  if (!trans) return false;
  engine::GameObject* go = trans->gameObject();
  engine::Graphic* graphic = go->GetComponentInChildren<engine::Graphic>(false);
  // An active graphic settles the answer alone: when none of its corners is on screen the result
  // is false, and renderers are not consulted.
  if (graphic && graphic->isActiveAndEnabled()) {
    engine::RectTransform* rect = graphic->rectTransform();
    if (!camForCulling || !rect) return false;
    const engine::Rect pixels = camForCulling->pixelRect();
    tempCorners = rect->GetWorldCorners();
    for (const engine::Vector3& corner : tempCorners)
      if (pixels.Contains(camForCulling->WorldToScreenPoint(corner))) return true;
    return false;
  }
  engine::Renderer* renderer = go->GetComponentInChildren<engine::Renderer>(false);
  // This branch ignores camForCulling, so a renderer can count as visible even when no camera is
  // passed.
  return renderer && renderer->gameObject()->activeInHierarchy() && renderer->enabled() && renderer->isVisible();
}

void Helpers::CopyEnabled(const engine::Component* original, engine::Component* target) {
  // Only behaviours have an enabled flag here; for other components, or null, a cast yields null
  // and nothing is changed.
  const auto* from = dynamic_cast<const engine::Behaviour*>(original);
  auto* to = dynamic_cast<engine::Behaviour*>(target);
  if (from && to) to->set_enabled(from->enabled());
}

}  // namespace Nivo::Helpers
