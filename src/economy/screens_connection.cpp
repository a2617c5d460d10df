/*
 * Hands UIManager a function that reads the coin balance and subscribes a replay handler that does
 * nothing while no UIManager exists.
 */
#include "economy/screens_connection.h"

#include "economy/currency_counter.h"
#include "economy/polaroid_widget.h"
#include "game/ui_manager.h"

namespace {

void ReplayFromAlbum(int level) {
  if (UIManager::inst) UIManager::inst->OnPolaroidPlay(level);
}

int CoinsOwned() { return CurrencyCounter::GetCurrency(Currency::Coin); }

}  // namespace

void ConnectScreens() {
  UIManager::CoinsOwned = &CoinsOwned;
  PolaroidWidget::OnPlay.Add(&ReplayFromAlbum);
}
