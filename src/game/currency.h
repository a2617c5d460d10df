// Currency: what a price or a reward is counted in. A price in RewardedVideo
// means that the player watches a rewarded video.
#pragma once

#include "engine/data/fields.h"

enum class Currency { Coin = 0, RewardedVideo = 1 };
ENGINE_ENUM(Currency, Coin, RewardedVideo)

// The currency's name, also its key in the preferences store.
const char* CurrencyName(Currency currency);
