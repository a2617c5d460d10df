// DisableAutoTranslate: marks a label that the sweep of AutoTranslate keeps
// as the editor left it.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace Nivo::UI {

class DisableAutoTranslate : public engine::Behaviour {
  ENGINE_COMPONENT(DisableAutoTranslate)
};

}  // namespace Nivo::UI
