/*
 * Keeps one ad service in inst: the latest to awake replaces an older one.
 */
#include "game/ad_handler.h"

#include "engine/core/log.h"

engine::Ref<AdHandler> AdHandler::inst;

void AdHandler::Awake() {
  if (inst && inst.get() != this) {
    engine::Debug::LogError("Multiple AdHandler in the scene");
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
}
