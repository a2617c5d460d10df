// ContentSizeFitter: sizes its own rect transform to what its layout
// elements want (the min or preferred size), along either axis.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/layout_interfaces.h"

namespace engine {

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
 public:
  // Unconstrained leaves the axis as it is, so a fitter with default fields changes nothing.
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  ENGINE_NESTED_ENUM(FitMode, Unconstrained, MinSize, PreferredSize)

  ENGINE_COMPONENT(ContentSizeFitter)
  ENGINE_FIELDS(ContentSizeFitter, FIELD_AS("horizontalFit", horizontalFit_), FIELD_AS("verticalFit", verticalFit_))

 public:
  ContentSizeFitter() = default;
  ContentSizeFitter(const ContentSizeFitter& other) = default;

  FitMode horizontalFit() const { return horizontalFit_; }
  // Only stores the mode; the rect keeps its present size until SetLayoutHorizontal runs again.
  void set_horizontalFit(FitMode m) { horizontalFit_ = m; }
  FitMode verticalFit() const { return verticalFit_; }
  void set_verticalFit(FitMode m) { verticalFit_ = m; }

  // Axis 0 is the width and reads horizontalFit_.
  void SetLayoutHorizontal() override { Fit(0); }
  // Axis 1 is the height and reads verticalFit_, so the two modes can differ.
  void SetLayoutVertical() override { Fit(1); }

 private:
  void Fit(int axis);

  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace engine
