/*
 * Maps currencies to fixed names, with "Unknown" for other values.
 */
#include "game/currency.h"

const char* CurrencyName(Currency currency) {
  switch (currency) {
    case Currency::Coin:
      return "Coin";
    case Currency::RewardedVideo:
      return "RewardedVideo";
  }
  return "Unknown";
}
