/*
 * Fills the notepad label from the text table; without a text manager the label is blanked, as for
 * an unknown key.
 */
#include "game/instructions.h"

#include "support/text/text_manager.h"

void Instructions::SetInstructions(const std::string& key) {
  if (!instructions) return;
  using Nivo::Txt::TextManager;
  const bool known = TextManager::inst && TextManager::inst->HasText(key, "global");
  instructions->set_text(known ? TextManager::T(key, "global") : std::string());
}
