// ZoneAnchor: a tagged point on the model that a sculpt zone's marker sits
// on (the steps' snap receivers are such points): the tag zones find it by,
// and the scale factor what sits on it takes.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"

class ZoneAnchor : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ZoneAnchor"; }

  virtual const std::string& anchorTag() const = 0;
  virtual engine::Vector3 anchorScale() const = 0;

 protected:
  ZoneAnchor() = default;
  ZoneAnchor(const ZoneAnchor& other) = default;
};
