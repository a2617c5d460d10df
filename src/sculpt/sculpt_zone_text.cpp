/*
 * Forwards a finished zone's marker position to the UI manager, and does nothing while no manager
 * exists.
 */
#include "sculpt/sculpt_zone_text.h"

#include "game/ui_manager.h"
#include "sculpt/sculptable_brush.h"

namespace {

void ShowZoneText(SculptableBrush::SculptZone* zone) {
  if (zone && UIManager::inst) UIManager::inst->ShowSculptZoneFloatingText(zone->GetPosition());
}

}  // namespace

void ConnectSculptZoneText() { SculptableBrush::OnZoneFinished.Add(&ShowZoneText); }
