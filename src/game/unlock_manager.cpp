/*
 * Keeps each item's state as one integer in PlayerPrefs, stored under the item's own id (0 locked,
 * 1 unlocked, 2 purchased), and reads it together with the active table's unlock condition and
 * price. Readers combine the two on the fly. The changing methods first check the current state,
 * then write the integer and raise a static event, and they return true only when something was
 * written. Awake must run first, because it lowers the ids of the active table and sets the
 * install date from which day unlocks count. Later automatic unlocks run through
 * CheckForAutomaticUnlocks, on focus or when called with a level.
 */
#include "game/unlock_manager.h"

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/player_prefs.h"
#include "game/binary_date.h"
#include "game/text_format.h"
#include "support/text/text_manager.h"
#include "support/text/text_util.h"

engine::Ref<UnlockManager> UnlockManager::inst;
int UnlockManager::UnlocksIndex = 2;
const UnlockManager::Pricing UnlockManager::freePricing{Currency::Coin, 0};

namespace {

const std::vector<UnlockManager::Unlock>& NoUnlocks() {
  // Static, so that GetUnlocks can return a reference to it that stays valid.
  static const std::vector<UnlockManager::Unlock> none;
  return none;
}

}  // namespace

std::string UnlockManager::Unlock::GetLabel() const {
  if (id.empty()) return "UNASSIGNED";
  std::string label = id + " / " + engine::EnumName(unlockType);
  if (pricing.amount != 0)
    label += " / x" + std::to_string(pricing.amount) + " " + CurrencyName(pricing.currency);
  return label;
}

UnlockManager::UnlockManager() { newUnlocks.reserve(512); }

// --- tables ---

const std::vector<UnlockManager::Unlock>& UnlockManager::GetUnlocks() const {
  if (allUnlocks.empty()) return NoUnlocks();
  const int count = static_cast<int>(allUnlocks.size());
  // The % operator keeps the sign of its left side, so count is added and the remainder taken
  // again: with 3 tables, -1 gives -1, then 2, and picks the last table.
  const int index = ((UnlocksIndex % count) + count) % count;
  return allUnlocks[static_cast<std::size_t>(index)].unlocks;
}

// Compares case-sensitively and returns the first match. The pointer leads into the table itself,
// so it must not be kept across a change of allUnlocks.
const UnlockManager::Unlock* UnlockManager::Find(const std::string& id) const {
  for (const Unlock& unlock : GetUnlocks())
    if (unlock.id == id) return &unlock;
  return nullptr;
}

int UnlockManager::Stored(const std::string& id) { return engine::PlayerPrefs::GetInt(id, itemLockedSaveValue); }

// --- readers ---

UnlockManager::UnlockType UnlockManager::GetUnlockType(const std::string& id, UnlockType defaultUnlock) const {
  bool useDayUnlock = false;
  return GetUnlockType(id, defaultUnlock, useDayUnlock);
}

UnlockManager::UnlockType UnlockManager::GetUnlockType(const std::string& id, UnlockType defaultUnlock,
                                                       bool& useDayUnlock) const {
  useDayUnlock = false;
  if (id.empty()) return defaultUnlock;
  if (DEBUGEverythingUnlocked) return UnlockType::Unlocked;
  const Unlock* entry = Find(id);
  if (entry && entry->unlockType == UnlockType::Unlocked) return UnlockType::Unlocked;
  // A saved 1 or 2 wins over the table's condition, so an item once unlocked stays so even if its
  // entry asks for a higher level. This also covers ids that the table lacks.
  if (Stored(id) > itemLockedSaveValue) return UnlockType::Unlocked;
  if (!entry) return defaultUnlock;
  useDayUnlock = entry->dayUnlock;
  return entry->unlockType;
}

// The condition as the table states it, whatever the save or the debug switch says.
UnlockManager::UnlockType UnlockManager::GetDefaultUnlockType(const std::string& id,
                                                              UnlockType defaultUnlock) const {
  if (id.empty()) return defaultUnlock;
  const Unlock* entry = Find(id);
  return entry ? entry->unlockType : defaultUnlock;
}

const UnlockManager::Pricing& UnlockManager::GetPricing(const std::string& id) const {
  if (id.empty() || DEBUGEverythingFree) return freePricing;
  const Unlock* entry = Find(id);
  return entry ? entry->pricing : freePricing;
}

bool UnlockManager::isPurchased(const std::string& id) const {
  if (id.empty() || DEBUGEverythingFree) return true;
  const Unlock* entry = Find(id);
  // Free and unknown items count as purchased without any saved value, even while they are still
  // locked.
  if (!entry || entry->pricing.isFree()) return true;
  return Stored(id) == itemPurchasedSaveValue;
}

// --- changes ---

bool UnlockManager::UnlockNow(const std::string& id, bool save, bool automatic, bool newUnlock) {
  if (id.empty()) return false;
  const Unlock* entry = Find(id);
  if (entry && entry->unlockType == UnlockType::Unlocked) return false;
  // Also protects a purchase: writing 1 over a saved 2 would lose it.
  if (Stored(id) > itemLockedSaveValue) return false;
  engine::PlayerPrefs::SetInt(id, itemUnlockedSaveValue);
  if (save) engine::PlayerPrefs::Save();
  // Marked before the event, so that handlers of OnUnlocked already see the item as new.
  if (newUnlock) SetNewUnlock(id, true);
  engine::Debug::Log("Unlocked: " + id + (automatic ? " (automatic)" : ""));
  OnUnlocked.Raise(id, automatic);
  return true;
}

void UnlockManager::UnlockAll() {
  const std::vector<Unlock>& unlocks = GetUnlocks();
  // Each unlock passes save as false, and the one Save after the loop writes them all.
  for (const Unlock& unlock : unlocks)
    if (GetUnlockType(unlock.id, UnlockType::LockedUntilMet) != UnlockType::Unlocked)
      UnlockNow(unlock.id, false, true, true);
  if (!unlocks.empty()) engine::PlayerPrefs::Save();
}

bool UnlockManager::LockNow(const std::string& id, bool save, bool unNew) {
  if (GetUnlockType(id, UnlockType::LockedUntilMet) != UnlockType::Unlocked) return false;
  // An always-unlocked entry (or the debug switch) still reads as unlocked
  // after the write: nothing would change, so nothing is reported.
  const Unlock* entry = Find(id);
  if (DEBUGEverythingUnlocked || (entry && entry->unlockType == UnlockType::Unlocked)) return false;
  // Writing 0 also drops a purchase. An entry whose level or day has already come is unlocked
  // again by the next automatic check that covers it.
  engine::PlayerPrefs::SetInt(id, itemLockedSaveValue);
  if (save) engine::PlayerPrefs::Save();
  if (unNew) SetNewUnlock(id, false);
  OnLocked.Raise(id);
  return true;
}

// Records the ownership only: the price is neither checked against a balance nor taken here.
bool UnlockManager::PurchaseNow(const std::string& id, bool save, bool showDoublePurchaseError) {
  if (id.empty()) return false;
  if (isPurchased(id)) {
    if (showDoublePurchaseError) engine::Debug::LogError("Item: " + id + " is purchased already, cannot purchase again");
    return false;
  }
  if (!DEBUGEverythingUnlocked && GetUnlockType(id, UnlockType::Unlocked) != UnlockType::Unlocked) {
    engine::Debug::LogError("Item: " + id + " is locked, cannot purchase");
    return false;
  }
  engine::PlayerPrefs::SetInt(id, itemPurchasedSaveValue);
  if (save) engine::PlayerPrefs::Save();
  OnPurchased.Raise(id);
  return true;
}

bool UnlockManager::UnpurchaseNow(const std::string& id, bool save, bool relock, bool unNew) {
  if (id.empty() || !isPurchased(id)) return false;
  const Unlock* entry = Find(id);
  // Free entries and ids the table does not know only read as purchased:
  // there is no purchase to take back.
  if (!entry || entry->pricing.isFree()) return false;
  // Without relock the item falls from 2 to 1 and can be bought again at once; with it, the
  // table's condition applies again.
  engine::PlayerPrefs::SetInt(id, relock ? itemLockedSaveValue : itemUnlockedSaveValue);
  if (unNew) SetNewUnlock(id, false);
  if (save) engine::PlayerPrefs::Save();
  OnUnPurchased.Raise(id);
  return true;
}

// --- new marks ---

void UnlockManager::SetNewUnlock(const std::string& id, bool newUnlock) {
  if (id.empty()) return;
  auto it = newUnlocks.find(id);
  const bool marked = it != newUnlocks.end() && it->second;
  // Past this line a call that clears has found a mark, so the iterator is valid for the erase
  // below.
  if (marked == newUnlock) return;
  if (newUnlock)
    newUnlocks[id] = true;
  else
    newUnlocks.erase(it);
}

bool UnlockManager::isNewUnlock(const std::string& id) const {
  if (id.empty()) return false;
  auto it = newUnlocks.find(id);
  if (it == newUnlocks.end() || !it->second) return false;
  // A mark does not show while the saved value is 0. A missing value reads as 1 here, unlike in
  // Stored, so a marked item that was never saved still counts as new.
  return engine::PlayerPrefs::GetInt(id, 1) != itemLockedSaveValue;
}

// --- automatic unlocks ---

void UnlockManager::WriteInstallDate() {
  engine::PlayerPrefs::SetString(kInstallKey, BinaryDate::ToText(engine::Time::UtcNow()));
  engine::PlayerPrefs::Save();
}

void UnlockManager::CheckForAutomaticUnlocks(int level) {
  const float now = engine::Time::time();
  // Marks expire only when a check runs, not on a timer: with a delay of 60 and the last reset at
  // 100, a check at 150 keeps them and one at 160 clears them. Clearing comes before the unlocks
  // below, so their marks survive.
  if (now - lastNewUnlocksResetTime >= newUnlocksDelayReset) {
    newUnlocks.clear();
    lastNewUnlocksResetTime = now;
  }
  if (!engine::PlayerPrefs::HasKey(kInstallKey)) {
    WriteInstallDate();
    return;
  }
  int days = 0;
  const std::string stored = engine::PlayerPrefs::GetString(kInstallKey);
  if (auto installed = BinaryDate::FromText(stored)) {
    days = BinaryDate::CalendarDaysBetween(*installed, engine::Time::UtcNow());
  } else {
    // A damaged date must not stop the level unlocks: start counting days
    // again from today.
    engine::Debug::LogError("Unreadable install date \"" + stored + "\" under \"" + kInstallKey +
                            "\": written again from today");
    // The day count stays 0 for this pass, so no day entry qualifies, while level entries still
    // do.
    WriteInstallDate();
  }
  bool any = false;
  // Copy the ids first: an unlock handler may change the tables.
  std::vector<std::string> qualifying;
  for (const Unlock& unlock : GetUnlocks()) {
    const int value = static_cast<int>(unlock.unlockType);
    // Drops LockedUntilMet, whose value of -1 would otherwise pass the tests below, and Unlocked,
    // which needs no unlocking.
    if (value < 1) continue;
    // UnlockOn3 has the value 2: as a level entry it qualifies from level index 2, as a day entry
    // once 3 calendar days lie between the install date and now.
    const bool qualifies = unlock.dayUnlock ? days >= value + 1 : (level != -1 && value <= level);
    if (qualifies) qualifying.push_back(unlock.id);
  }
  // UnlockNow stands left of the || so that it runs for every id; the other way round, the first
  // success would skip the rest. Ids unlocked earlier return false and are not marked again.
  for (const std::string& id : qualifying) any = UnlockNow(id, false, true, true) || any;
  if (any) engine::PlayerPrefs::Save();
}

// --- texts ---

std::string UnlockManager::GetUnlockTranslatedString(UnlockType unlockType, bool dayUnlock) const {
  if (unlockType == UnlockType::LockedUntilMet || unlockType == UnlockType::Unlocked) return {};
  const std::string format =
      Nivo::Txt::TextManager::T(dayUnlock ? unlockOnDayFormatting : unlockOnLevelFormatting, "global");
  // The enum value is one below the number shown: UnlockOn3 is 2 and gives "3".
  return FormatText(format, {std::to_string(static_cast<int>(unlockType) + 1)});
}

int UnlockManager::SortByUnlock(UnlockType unlockType) {
  // INT_MAX moves the -1 of LockedUntilMet behind UnlockOn50, which is 49.
  return unlockType == UnlockType::LockedUntilMet ? INT_MAX : static_cast<int>(unlockType);
}

// --- lifecycle ---

void UnlockManager::Awake() {
  // Switches set in the scene data are turned off here, so they take effect only when set after
  // Awake.
  DEBUGEverythingUnlocked = false;
  DEBUGEverythingFree = false;
  if (inst && inst.get() != this) {
    engine::Debug::LogError("There is another UnlockManager in the scene!");
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
  if (allUnlocks.empty()) engine::Debug::LogError("UnlockManager has no unlock table: every item reads as unknown");
  if (!allUnlocks.empty()) {
    const int count = static_cast<int>(allUnlocks.size());
    const int index = ((UnlocksIndex % count) + count) % count;
    // Must come before the automatic check below, because the ids serve as save keys.
    for (Unlock& unlock : allUnlocks[static_cast<std::size_t>(index)].unlocks)
      unlock.id = Nivo::Txt::LowerInvariant(unlock.id);
  }
  if (engine::PlayerPrefs::HasKey(kInstallKey))
    CheckForAutomaticUnlocks(-1);
  else
    WriteInstallDate();
  // Restarts the delay after the check, so marks set during startup last for the full
  // newUnlocksDelayReset.
  lastNewUnlocksResetTime = engine::Time::time();
  const std::vector<Unlock>& unlocks = GetUnlocks();
  // Lookups stop at the first match, so the price of a second entry with the same id would never
  // be read.
  for (std::size_t i = 0; i < unlocks.size(); ++i)
    for (std::size_t j = i + 1; j < unlocks.size(); ++j)
      if (Nivo::Txt::LowerInvariant(unlocks[i].id) == Nivo::Txt::LowerInvariant(unlocks[j].id))
        engine::Debug::LogError("Unlock: " + unlocks[i].id + " is duplicated");
}

void UnlockManager::OnDestroy() {
  // A manager that has already been replaced must not clear its successor's pointer.
  if (inst.get() == this) inst = nullptr;
}

void UnlockManager::OnApplicationFocus(bool hasFocus) {
  // Days can pass while the game is in the background; -1 leaves the level entries alone.
  if (hasFocus) CheckForAutomaticUnlocks(-1);
}
