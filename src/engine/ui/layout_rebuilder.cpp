/*
 * Runs the layout passes over a branch and answers what size an object wants. The two meet inside
 * a pass: controllers such as the layout groups look up their children's sizes, which the input
 * steps before them have brought up to date. Both sides skip destroyed and disabled components by
 * the same test.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

bool Live(Component* c) {
  if (c->destroyed()) return false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) return b->isActiveAndEnabled();
  return true;
}

// An inactive object ends the walk for its whole branch. Children come before their parent, so a
// group can add up sizes that are already final.
template <class F>
void PostOrder(Transform* t, F&& f) {
  if (!t->gameObject()->activeInHierarchy()) return;
  // Walks its own copy, so a callback that adds or removes children does not upset the loop.
  std::vector<Transform*> kids = t->children();
  for (Transform* k : kids) PostOrder(k, f);
  f(t);
}

// Parents come first because a group sets the size its children then divide among their own. The
// list is copied after the call and so reflects what the call changed.
template <class F>
void PreOrder(Transform* t, F&& f) {
  if (!t->gameObject()->activeInHierarchy()) return;
  f(t);
  std::vector<Transform*> kids = t->children();
  for (Transform* k : kids) PreOrder(k, f);
}

void CalculateInputs(Transform* t, bool horizontal) {
  for (const auto& c : t->gameObject()->components()) {
    if (!Live(c.get())) continue;
    if (auto* e = dynamic_cast<ILayoutElement*>(c.get())) {
      if (horizontal)
        e->CalculateLayoutInputHorizontal();
      else
        e->CalculateLayoutInputVertical();
    }
  }
}

void Control(Transform* t, bool horizontal) {
  if (!dynamic_cast<RectTransform*>(t)) return;
  std::vector<ILayoutController*> self, others;
  for (const auto& c : t->gameObject()->components()) {
    if (!Live(c.get())) continue;
    if (auto* sc = dynamic_cast<ILayoutSelfController*>(c.get()))
      self.push_back(sc);
    else if (auto* lc = dynamic_cast<ILayoutController*>(c.get()))
      others.push_back(lc);
  }
  // Self controllers go first, so that a group on the same object reads the size they have just
  // set.
  for (auto* list : {&self, &others})
    for (ILayoutController* lc : *list) {
      if (horizontal)
        lc->SetLayoutHorizontal();
      else
        lc->SetLayoutVertical();
    }
}

float Clean(float v) { return std::isfinite(v) ? v : -1.0f; }

}  // namespace

// The order of the four walks matters: heights are asked for only after the widths are set, since
// a height may depend on the width.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  PostOrder(root, [](Transform* t) { CalculateInputs(t, true); });
  PreOrder(root, [](Transform* t) { Control(t, true); });
  PostOrder(root, [](Transform* t) { CalculateInputs(t, false); });
  PreOrder(root, [](Transform* t) { Control(t, false); });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* /*rect*/) {}

float LayoutUtility::GetLayoutProperty(RectTransform* rect, float (*property)(const ILayoutElement&),
                                       float defaultValue) {
  if (!rect) return 0.0f;
  float best = defaultValue;
  // Starts so low that the first opinion at an ordinary priority replaces the default, even when
  // it is smaller.
  int bestPriority = -2147483647;
  for (const auto& c : rect->gameObject()->components()) {
    if (!Live(c.get())) continue;
    auto* e = dynamic_cast<ILayoutElement*>(c.get());
    if (!e) continue;
    int priority = e->layoutPriority();
    if (priority < bestPriority) continue;
    float v = Clean(property(*e));
    // Skipped before its priority is recorded, so an element without an opinion does not silence
    // those below it: -1 at priority 1 and 50 at priority 0 give 50. Clean turns NaN and infinity
    // into -1, so they end up here too.
    if (v < 0.0f) continue;
    if (priority > bestPriority) {
      best = v;
      bestPriority = priority;
    } else if (v > best) {
      best = v;
    }
  }
  return best;
}

float LayoutUtility::GetMinSize(RectTransform* rect, int axis) {
  return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                   : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) {
  float pref = axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                         : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
  // With a min of 50 and a preferred of 30 the answer is 50.
  return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) {
  return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                   : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

}  // namespace engine
