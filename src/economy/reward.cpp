/*
 * Builds a reward and formats its quantity for display. An empty formatting key falls back to the
 * default both at construction and when printing, because the public field can be emptied in
 * between.
 */
#include "economy/reward.h"

#include "game/text_format.h"
#include "support/text/text_manager.h"

Reward::Reward(Currency c, int q, std::string formatting)
    : currency(c), quantity(q), quantityFormatting(formatting.empty() ? defaultQuantityFormatting : formatting) {}

std::string Reward::GetFormattedQuantity() const {
  if (!Nivo::Txt::TextManager::inst) return {};
  const std::string& key = quantityFormatting.empty() ? defaultQuantityFormatting : quantityFormatting;
  return FormatGlobalText(key, quantity);
}

std::string Reward::ToString() const { return std::string(CurrencyName(currency)) + " x" + std::to_string(quantity); }
