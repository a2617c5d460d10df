// Customers: the customer at the counter of the environment scene. Only the
// part the level flow needs is here so far: the counter camera (under which
// the reward particles sit) and the names of the head bone that the customer
// check of the game manager looks for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

class Customers : public engine::Behaviour {
  ENGINE_COMPONENT(Customers)
  ENGINE_FIELDS(Customers, FIELD(cam), FIELD(lookAtResultTransform))

 public:
  engine::Ref<engine::Camera> cam;
  std::vector<std::string> lookAtResultTransform{"TP Neck", "TK Neck"};
};
