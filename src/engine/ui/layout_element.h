// LayoutElement: overrides the sizes an object reports to its parent's
// layout (values below 0 keep the other elements' opinion), or takes the
// object out of the layout altogether.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/layout_interfaces.h"

namespace engine {

// The sizes and the priority are only stored here; LayoutUtility::GetLayoutProperty weighs them
// against the other elements on the object. ignoreLayout is read elsewhere, by the parent's
// LayoutGroup while it gathers its children.
class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
  ENGINE_COMPONENT(LayoutElement)
  ENGINE_FIELDS(LayoutElement, FIELD_AS("ignoreLayout", ignoreLayout_), FIELD_AS("minWidth", minWidth_),
                FIELD_AS("minHeight", minHeight_), FIELD_AS("preferredWidth", preferredWidth_),
                FIELD_AS("preferredHeight", preferredHeight_), FIELD_AS("flexibleWidth", flexibleWidth_),
                FIELD_AS("flexibleHeight", flexibleHeight_), FIELD_AS("layoutPriority", layoutPriority_))

 public:
  LayoutElement() = default;
  LayoutElement(const LayoutElement& other) = default;

  bool ignoreLayout() const override { return ignoreLayout_; }
  // Like the other setters, this stores the value and starts no layout, so a change counts from
  // the next pass that reads it.
  void set_ignoreLayout(bool v) { ignoreLayout_ = v; }
  float minWidth() const override { return minWidth_; }
  void set_minWidth(float v) { minWidth_ = v; }
  float minHeight() const override { return minHeight_; }
  void set_minHeight(float v) { minHeight_ = v; }
  float preferredWidth() const override { return preferredWidth_; }
  void set_preferredWidth(float v) { preferredWidth_ = v; }
  float preferredHeight() const override { return preferredHeight_; }
  void set_preferredHeight(float v) { preferredHeight_ = v; }
  float flexibleWidth() const override { return flexibleWidth_; }
  void set_flexibleWidth(float v) { flexibleWidth_ = v; }
  float flexibleHeight() const override { return flexibleHeight_; }
  void set_flexibleHeight(float v) { flexibleHeight_ = v; }
  int layoutPriority() const override { return layoutPriority_; }
  void set_layoutPriority(int v) { layoutPriority_ = v; }

 private:
  bool ignoreLayout_ = false;
  // Negative means no opinion, while 0 is a real one: a minWidth of 0 at priority 1 beats a 50 at
  // priority 0.
  float minWidth_ = -1.0f;
  float minHeight_ = -1.0f;
  float preferredWidth_ = -1.0f;
  float preferredHeight_ = -1.0f;
  float flexibleWidth_ = -1.0f;
  float flexibleHeight_ = -1.0f;
  // One above the ILayoutElement default of 0, so a size set here wins over an element that keeps
  // that default.
  int layoutPriority_ = 1;
};

}  // namespace engine
