// Reward: an amount of one currency with the text key that prints it
// ("rewardformatting" unless set).
#pragma once

#include <string>

#include "engine/data/fields.h"
#include "game/currency.h"

class Reward {
  ENGINE_FIELDS(Reward, FIELD(currency), FIELD(quantity), FIELD(quantityFormatting))

 public:
  static inline const std::string defaultQuantityFormatting = "rewardformatting";

  Currency currency = Currency::Coin;
  int quantity = 0;
  std::string quantityFormatting = defaultQuantityFormatting;

  Reward() = default;
  Reward(Currency c, int q, std::string formatting = "");
  virtual ~Reward() = default;
  Reward(const Reward&) = default;
  Reward& operator=(const Reward&) = default;

  bool isEmpty() const { return quantity <= 0; }
  Reward Clone() const { return *this; }
  // The "global" text of the formatting key with the quantity as "{0}";
  // empty without a text manager.
  std::string GetFormattedQuantity() const;
  // "Coin x25".
  virtual std::string ToString() const;
};
