/*
 * Replaces label texts that are keys with their "global" text, once per label. The sweep in
 * TranslateAll and ForceAutoTranslate both end in TranslateOnce, whose shared id set decides
 * whether a label is still due.
 */
#include "support/ui/auto_translate.h"

#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "support/helpers/helpers.h"
#include "support/text/text_manager.h"
#include "support/ui/disable_auto_translate.h"
#include "support/ui/force_auto_translate.h"

namespace Nivo::UI {
namespace {

// Instance ids of the labels translated in this run; ids are never reused.
std::unordered_set<int>& Translated() {
  static std::unordered_set<int> ids;
  return ids;
}

}  // namespace

void AutoTranslate::Awake() { TranslateAll(); }

void AutoTranslate::TranslateAll() {
  if (!Txt::TextManager::inst) return;
  std::vector<engine::Text*> labels = engine::World::Get().FindObjectsOfType<engine::Text>(true);
  Nivo::Helpers::Helpers::RemoveNonSceneObjects(&labels);
  for (engine::Text* label : labels) {
    if (label->gameObject()->GetComponent<DisableAutoTranslate>()) continue;
    TranslateOnce(label);
  }
}

bool AutoTranslate::TranslateOnce(engine::Text* label) {
  if (!label || !Txt::TextManager::inst) return false;
  // insert tests and records in one step. A second pass would look up the translated text as a
  // key, turning "Start" into "<global/start>" when no such key exists.
  if (!Translated().insert(label->GetInstanceID()).second) return false;
  label->set_text(Txt::TextManager::T(label->text(), "global"));
  return true;
}

void AutoTranslate::ResetForTests() { Translated().clear(); }

void ForceAutoTranslate::OnEnable() {
  // Returning before `translated` is set lets a later enable try again, once a manager or a label
  // text is there.
  if (translated || !Txt::TextManager::inst) return;
  auto* label = gameObject()->GetComponent<engine::Text>();
  if (!label || label->text().empty()) return;
  AutoTranslate::TranslateOnce(label);
  translated = true;
}

}  // namespace Nivo::UI
