// Instructions: the notepad text that tells the player what to make.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/text.h"

class Instructions : public engine::Behaviour {
  ENGINE_COMPONENT(Instructions)
  ENGINE_FIELDS(Instructions, FIELD(instructions))

 public:
  engine::Ref<engine::Text> instructions;

  // Shows the text of `key` from the table "global", or nothing when the
  // table has no such key.
  void SetInstructions(const std::string& key);
};
