// UnlockManager: the one store of what the player owns. Every unlockable
// thing (doughs, brushes, tools, decorations, gift boxes, skill levels) is
// known by its lower-case id and is locked, unlocked or purchased; the store
// also knows prices, unlocks things by level reached or by days since the
// first launch, and keeps the "new" marks that item widgets show.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"
#include "game/currency.h"

class UnlockManager : public engine::Behaviour {
  ENGINE_COMPONENT(UnlockManager)

 public:
  // When an item unlocks by itself: never until a condition is met, always,
  // or on reaching level (or day) 2 up to 50.
  enum class UnlockType {
    LockedUntilMet = -1,
    Unlocked = 0,
    UnlockOn2 = 1, UnlockOn3, UnlockOn4, UnlockOn5, UnlockOn6, UnlockOn7, UnlockOn8, UnlockOn9, UnlockOn10,
    UnlockOn11, UnlockOn12, UnlockOn13, UnlockOn14, UnlockOn15, UnlockOn16, UnlockOn17, UnlockOn18, UnlockOn19,
    UnlockOn20, UnlockOn21, UnlockOn22, UnlockOn23, UnlockOn24, UnlockOn25, UnlockOn26, UnlockOn27, UnlockOn28,
    UnlockOn29, UnlockOn30, UnlockOn31, UnlockOn32, UnlockOn33, UnlockOn34, UnlockOn35, UnlockOn36, UnlockOn37,
    UnlockOn38, UnlockOn39, UnlockOn40, UnlockOn41, UnlockOn42, UnlockOn43, UnlockOn44, UnlockOn45, UnlockOn46,
    UnlockOn47, UnlockOn48, UnlockOn49, UnlockOn50 = 49,
  };
  ENGINE_NESTED_ENUM(UnlockType, LockedUntilMet, Unlocked, UnlockOn2, UnlockOn3, UnlockOn4, UnlockOn5, UnlockOn6,
                     UnlockOn7, UnlockOn8, UnlockOn9, UnlockOn10, UnlockOn11, UnlockOn12, UnlockOn13, UnlockOn14,
                     UnlockOn15, UnlockOn16, UnlockOn17, UnlockOn18, UnlockOn19, UnlockOn20, UnlockOn21, UnlockOn22,
                     UnlockOn23, UnlockOn24, UnlockOn25, UnlockOn26, UnlockOn27, UnlockOn28, UnlockOn29, UnlockOn30,
                     UnlockOn31, UnlockOn32, UnlockOn33, UnlockOn34, UnlockOn35, UnlockOn36, UnlockOn37, UnlockOn38,
                     UnlockOn39, UnlockOn40, UnlockOn41, UnlockOn42, UnlockOn43, UnlockOn44, UnlockOn45, UnlockOn46,
                     UnlockOn47, UnlockOn48, UnlockOn49, UnlockOn50)

  // A price: a currency and an amount; an amount of 0 is free.
  struct Pricing {
    ENGINE_FIELDS(Pricing, FIELD(currency), FIELD(amount))
   public:
    Currency currency = Currency::Coin;
    int amount = 0;

    Pricing() = default;
    Pricing(Currency c, int a) : currency(c), amount(a) {}
    bool isFree() const { return amount == 0; }
  };

  // One entry of an unlock table.
  struct Unlock {
    ENGINE_FIELDS(Unlock, FIELD(id), FIELD(unlockType), FIELD(dayUnlock), FIELD(pricing))
   public:
    std::string id;
    UnlockType unlockType = UnlockType::LockedUntilMet;
    // The value of unlockType counts days since the install instead of levels.
    bool dayUnlock = false;
    Pricing pricing;

    // "UNASSIGNED", or "id / UnlockOn3 / x25 Coin" as the editor lists it.
    std::string GetLabel() const;
  };

  // One alternative table of unlocks and prices.
  struct UnlockList {
    ENGINE_FIELDS(UnlockList, FIELD(name), FIELD(unlocks))
   public:
    std::string name;
    std::vector<Unlock> unlocks;
  };

  ENGINE_FIELDS(UnlockManager, FIELD(newUnlocksDelayReset), FIELD(DEBUGEverythingUnlocked),
                FIELD(DEBUGEverythingFree), FIELD(allUnlocks), FIELD(unlockOnDayFormatting),
                FIELD(unlockOnLevelFormatting))

 public:
  static constexpr int itemLockedSaveValue = 0;
  static constexpr int itemUnlockedSaveValue = 1;
  static constexpr int itemPurchasedSaveValue = 2;
  static constexpr const char* kInstallKey = "install";

  static engine::Ref<UnlockManager> inst;
  // Which table is active (remote tunable), taken as a true modulo of the
  // number of tables, so a negative value still picks one.
  static int UnlocksIndex;
  static const Pricing freePricing;

  static inline engine::Event<std::string, bool> OnUnlocked;  // (id, automatic)
  static inline engine::Event<std::string> OnLocked;
  static inline engine::Event<std::string> OnPurchased;
  static inline engine::Event<std::string> OnUnPurchased;

  // --- serialized ---
  float newUnlocksDelayReset = 60.0f;
  bool DEBUGEverythingUnlocked = false;
  bool DEBUGEverythingFree = false;
  std::vector<UnlockList> allUnlocks;
  std::string unlockOnDayFormatting = "unlockondayformatting";
  std::string unlockOnLevelFormatting = "unlockonlevelformatting";

  UnlockManager();
  UnlockManager(const UnlockManager& other) = default;

  // The entries of the active table (empty without a table).
  const std::vector<Unlock>& GetUnlocks() const;
  UnlockType GetUnlockType(const std::string& id, UnlockType defaultUnlock) const;
  UnlockType GetUnlockType(const std::string& id, UnlockType defaultUnlock, bool& useDayUnlock) const;
  UnlockType GetDefaultUnlockType(const std::string& id, UnlockType defaultUnlock) const;
  const Pricing& GetPricing(const std::string& id) const;
  bool isPurchased(const std::string& id) const;

  bool UnlockNow(const std::string& id, bool save, bool automatic, bool newUnlock);
  void UnlockAll();
  bool LockNow(const std::string& id, bool save, bool unNew);
  bool PurchaseNow(const std::string& id, bool save, bool showDoublePurchaseError);
  bool UnpurchaseNow(const std::string& id, bool save, bool relock, bool unNew);

  void SetNewUnlock(const std::string& id, bool newUnlock);
  bool isNewUnlock(const std::string& id) const;

  // Unlocks every level entry reached by `level` and every day entry whose
  // day has come; -1 looks at day entries only. Saves once when something
  // unlocked.
  void CheckForAutomaticUnlocks(int level);

  // The "unlock on level/day N" text, empty for LockedUntilMet and Unlocked.
  std::string GetUnlockTranslatedString(UnlockType unlockType, bool dayUnlock) const;
  // Sort key of lists ordered by unlock: LockedUntilMet sorts last.
  static int SortByUnlock(UnlockType unlockType);

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  const Unlock* Find(const std::string& id) const;
  static int Stored(const std::string& id);
  void WriteInstallDate();

  std::unordered_map<std::string, bool> newUnlocks;
  float lastNewUnlocksResetTime = 0.0f;
};
