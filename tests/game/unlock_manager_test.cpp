// The item store: what each id reads as, the changes and their events, the
// automatic unlocks by level and by calendar day, the install date and the
// new marks.

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/data/player_prefs.h"
#include "game/binary_date.h"
#include "game/flow_test_support.h"
#include "engine/data/json_io.h"
#include "game/unlock_manager.h"
#include "support/text/text_manager.h"

using engine::LogLevel;
using engine::PlayerPrefs;
using Type = UnlockManager::UnlockType;
using Unlock = UnlockManager::Unlock;

namespace {

using namespace std::chrono;

const BinaryDate::TimePoint kToday = sys_days{2026y / 12 / 27} + 15h;

// The clock stands still until a test assigns now. Prefs hold an item's state as a number: 0 is
// locked, 1 unlocked, 2 purchased, and a missing key leaves the answer to the table entry.
class UnlockManagerTest : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    now = kToday;
    engine::Time::SetUtcNowProvider([this] { return now; });
    // The index is static and outlives a test, so the value left by the wrapping test would
    // otherwise carry over into the next one.
    UnlockManager::UnlocksIndex = 0;
  }
  void TearDown() override {
    engine::Time::SetUtcNowProvider(nullptr);
    FlowTest::TearDown();
  }

  // A store created with these tables (its creation runs with them).
  UnlockManager* Make(std::vector<UnlockManager::UnlockList> tables) {
    auto* go = engine::GameObject::Create("UnlockManager");
    // Adding the component to an active object would run the store's creation with allUnlocks
    // still empty. Inactive first, tables next, active last gives creation the ids it lower-cases
    // and checks for duplicates.
    go->SetActive(false);
    store = go->AddComponent<UnlockManager>();
    store->allUnlocks = std::move(tables);
    go->SetActive(true);
    return store;
  }
  UnlockManager* Make(std::vector<Unlock> unlocks) { return Make({UnlockManager::UnlockList{"t", std::move(unlocks)}}); }

  void Installed(int daysAgo) {
    // Eight hours past kToday's time is 23:00, late on the install day. With daysAgo 0 the install
    // lies eight hours ahead of now, yet on the same calendar date.
    PlayerPrefs::SetString("install", BinaryDate::ToText(kToday - days(daysAgo) + 8h));
  }

  BinaryDate::TimePoint now;
  UnlockManager* store = nullptr;
};

Unlock Entry(std::string id, Type type, int price = 0, bool day = false) {
  return Unlock{std::move(id), type, day, UnlockManager::Pricing{Currency::Coin, price}};
}

// --- readers ---

TEST_F(UnlockManagerTest, ReadersFollowTheTableAndTheStore) {
  Make({Entry("always", Type::Unlocked), Entry("atlevel", Type::UnlockOn3, 10), Entry("onday", Type::UnlockOn2, 0, true),
        Entry("free", Type::LockedUntilMet), Entry("bought", Type::LockedUntilMet, 50)});
  PlayerPrefs::SetInt("bought", 2);
  PlayerPrefs::SetInt("known", 1);
  struct Row {
    std::string id;
    Type type;
    bool day;
    int price;
    bool purchased;
  };
  const std::vector<Row> rows = {
      {"", Type::UnlockOn5, false, 0, true},          // empty id: the default
      {"unknown", Type::UnlockOn5, false, 0, true},   // nothing stored: the default
      {"known", Type::Unlocked, false, 0, true},      // stored 1 without entry
      {"always", Type::Unlocked, false, 0, true},
      {"atlevel", Type::UnlockOn3, false, 10, false},
      {"onday", Type::UnlockOn2, true, 0, true},
      {"free", Type::LockedUntilMet, false, 0, true},
      {"bought", Type::Unlocked, false, 50, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // Starts as the opposite of the expected value, so the check on day passes only if
    // GetUnlockType wrote to it, also for ids without an entry.
    bool day = !row.day;
    EXPECT_EQ(store->GetUnlockType(row.id, Type::UnlockOn5, day), row.type);
    EXPECT_EQ(day, row.day);
    EXPECT_EQ(store->GetPricing(row.id).amount, row.price);
    EXPECT_EQ(store->isPurchased(row.id), row.purchased);
  }
  EXPECT_EQ(store->GetDefaultUnlockType("bought", Type::Unlocked), Type::LockedUntilMet);
  // Set after the loop because the flags override the table: atlevel costs 10 and has nothing
  // stored, yet now reads as unlocked, purchased and free.
  store->DEBUGEverythingUnlocked = true;
  store->DEBUGEverythingFree = true;
  EXPECT_EQ(store->GetUnlockType("atlevel", Type::LockedUntilMet), Type::Unlocked);
  EXPECT_TRUE(store->isPurchased("atlevel"));
  EXPECT_TRUE(store->GetPricing("atlevel").isFree());
}

TEST_F(UnlockManagerTest, TheActiveTableWrapsAnyIndex) {
  auto table = [](const std::string& id) { return UnlockManager::UnlockList{id, {Entry(id, Type::UnlockOn2, 5)}}; };
  // With three tables the index is taken modulo 3 and kept non-negative: 5 gives 2, 4 gives 1, -3
  // gives 0 and -1 gives 2. A plain % would leave -1 as it is, outside the tables.
  for (auto [index, active] : std::vector<std::pair<int, std::string>>{{5, "c"}, {-1, "c"}, {-3, "a"}, {4, "b"}}) {
    UnlockManager::UnlocksIndex = index;
    Make({table("a"), table("b"), table("c")});
    ASSERT_EQ(store->GetUnlocks().size(), 1u);
    EXPECT_EQ(store->GetUnlocks()[0].id, active) << index;
  }
  // No table at all: logged, and every id reads as unknown.
  Make(std::vector<UnlockManager::UnlockList>{});
  EXPECT_TRUE(Logged(LogLevel::Error, "UnlockManager has no unlock table"));
  EXPECT_EQ(store->GetUnlockType("a", Type::LockedUntilMet), Type::LockedUntilMet);
  EXPECT_TRUE(store->isPurchased("a"));
}

// The two dough ids in the second table differ in case alone, so they collide only once creation
// has lower-cased them.
TEST_F(UnlockManagerTest, CreationLowerCasesIdsAndReportsDuplicatesAndTheOlderStore) {
  UnlockManager* first = Make({Entry("Dough_Red", Type::UnlockOn2)});
  Make({Entry("Dough_Red", Type::UnlockOn2), Entry("dough_red", Type::UnlockOn3), Entry("other", Type::UnlockOn3)});
  EXPECT_TRUE(Logged(LogLevel::Error, "There is another UnlockManager in the scene!"));
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(UnlockManager::inst.get(), store);
  EXPECT_EQ(store->GetUnlocks()[0].id, "dough_red");
  EXPECT_TRUE(Logged(LogLevel::Error, "Unlock: dough_red is duplicated"));
  EXPECT_EQ(Count(LogLevel::Error), 2);
}

// --- changes ---

TEST_F(UnlockManagerTest, ChangesReportOnlyWhatTheyDid) {
  // Takes priced from locked to purchased and back, then makes calls that have nothing to change.
  // The return value tells whether the state changed, and an event is expected for exactly the
  // calls that return true.
  Make({Entry("always", Type::Unlocked, 5), Entry("priced", Type::LockedUntilMet, 30), Entry("free", Type::UnlockOn3)});
  std::vector<std::string> events;
  auto* owner = engine::GameObject::Create("listener");
  // The ! shows the bool that the event carries, which follows the third argument of UnlockNow:
  // false for priced, true for free.
  UnlockManager::OnUnlocked.Add([&](std::string id, bool a) { events.push_back("unlocked:" + id + (a ? "!" : "")); }, owner);
  UnlockManager::OnLocked.Add([&](std::string id) { events.push_back("locked:" + id); }, owner);
  UnlockManager::OnPurchased.Add([&](std::string id) { events.push_back("purchased:" + id); }, owner);
  UnlockManager::OnUnPurchased.Add([&](std::string id) { events.push_back("unpurchased:" + id); }, owner);

  // Buying needs an unlocked item. The last argument decides whether a refusal is logged, as the
  // two refused purchases further down show.
  EXPECT_FALSE(store->PurchaseNow("priced", true, true));
  EXPECT_TRUE(Logged(LogLevel::Error, "Item: priced is locked, cannot purchase"));
  EXPECT_TRUE(store->UnlockNow("priced", true, false, true));
  EXPECT_TRUE(store->isNewUnlock("priced"));
  EXPECT_TRUE(store->PurchaseNow("priced", true, true));
  // Unlocking here would put 1 over the stored 2 and lose the purchase.
  EXPECT_FALSE(store->UnlockNow("priced", true, true, true));  // stays purchased
  EXPECT_EQ(PlayerPrefs::GetInt("priced"), 2);
  EXPECT_FALSE(store->PurchaseNow("priced", true, false));
  EXPECT_FALSE(Logged(LogLevel::Error, "Item: priced is purchased already"));
  EXPECT_FALSE(store->PurchaseNow("priced", true, true));
  EXPECT_TRUE(Logged(LogLevel::Error, "Item: priced is purchased already, cannot purchase again"));
  // With the last two arguments false the item falls back to 1 and can be bought again without a
  // new unlock. With both true it drops to 0, and that still sends unpurchased alone, with no
  // locked event beside it.
  EXPECT_TRUE(store->UnpurchaseNow("priced", true, false, false));
  EXPECT_EQ(PlayerPrefs::GetInt("priced"), 1);
  EXPECT_TRUE(store->PurchaseNow("priced", false, false));
  EXPECT_TRUE(store->UnpurchaseNow("priced", true, true, true));
  EXPECT_EQ(PlayerPrefs::GetInt("priced"), 0);
  EXPECT_FALSE(store->isNewUnlock("priced"));

  // Nothing to do: no event, false.
  EXPECT_FALSE(store->UnlockNow("always", true, false, true));   // never stored
  EXPECT_FALSE(store->LockNow("always", true, true));            // stays unlocked
  EXPECT_FALSE(store->UnpurchaseNow("free", true, true, true));  // free: nothing bought
  EXPECT_FALSE(store->UnpurchaseNow("nosuchid", true, true, true));
  // A refused call must leave no key behind, because a stored value changes how an id without an
  // entry reads.
  EXPECT_FALSE(PlayerPrefs::HasKey("nosuchid"));
  EXPECT_FALSE(store->LockNow("free", true, true));              // already locked
  EXPECT_TRUE(store->UnlockNow("free", false, true, false));
  EXPECT_TRUE(store->LockNow("free", true, true));
  EXPECT_FALSE(store->UnlockNow("", true, true, true));

  const std::vector<std::string> expected = {"unlocked:priced", "purchased:priced", "unpurchased:priced",
                                             "purchased:priced", "unpurchased:priced", "unlocked:free!",
                                             "locked:free"};
  EXPECT_EQ(events, expected);
  // Saved ones are on disk.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("free", -1), 0);
}

TEST_F(UnlockManagerTest, UnlockAllSavesOnceAtTheEnd) {
  Make({Entry("a", Type::UnlockOn3), Entry("b", Type::LockedUntilMet), Entry("c", Type::Unlocked)});
  // The reload below reads the values back from disk, so a and b are there only if UnlockAll saved
  // them. c is unlocked by its table entry and needs no key.
  store->UnlockAll();
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

// --- automatic unlocks ---

TEST_F(UnlockManagerTest, LevelEntriesUnlockWhenTheirLevelIsReached) {
  Installed(0);
  Make({Entry("on3", Type::UnlockOn3), Entry("on2", Type::UnlockOn2), Entry("never", Type::LockedUntilMet)});
  // The argument counts levels from zero: 1 opens UnlockOn2 and 2 opens UnlockOn3. With -1 no
  // level entry is due, so a pass can run without unlocking by level.
  store->CheckForAutomaticUnlocks(-1);
  EXPECT_FALSE(PlayerPrefs::HasKey("on2"));
  store->CheckForAutomaticUnlocks(1);
  EXPECT_EQ(PlayerPrefs::GetInt("on2"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("on3"));
  store->CheckForAutomaticUnlocks(2);
  PlayerPrefs::Reload();  // the pass saved
  EXPECT_EQ(PlayerPrefs::GetInt("on3"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("never"));
  EXPECT_TRUE(store->isNewUnlock("on3"));
}

TEST_F(UnlockManagerTest, DayEntriesCountCalendarDaysSinceTheInstall) {
  // First launch: the date is written and saved, and nothing unlocks.
  Make({Entry("day2", Type::UnlockOn2, 0, true), Entry("day3", Type::UnlockOn3, 0, true)});
  PlayerPrefs::Reload();
  ASSERT_TRUE(PlayerPrefs::HasKey("install"));
  EXPECT_EQ(BinaryDate::FromText(PlayerPrefs::GetString("install")), kToday);
  now = kToday + 8h + 59min;  // the same calendar day, shortly before midnight
  store->OnApplicationFocus(true);
  EXPECT_FALSE(PlayerPrefs::HasKey("day2"));
  now = kToday + 24h;  // one calendar day later
  store->OnApplicationFocus(true);
  EXPECT_FALSE(PlayerPrefs::HasKey("day2"));
  // This is 00:30 on the 29th: 33.5 hours have passed, but the date has moved by two, which is
  // what UnlockOn2 asks for. Counting full 24-hour spans would give one. Unlike the level
  // argument, the day count is not shifted by one.
  now = kToday + 33h + 30min;  // early on the second day
  store->OnApplicationFocus(true);
  EXPECT_EQ(PlayerPrefs::GetInt("day2"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("day3"));
  EXPECT_TRUE(store->isNewUnlock("day2"));
  // Level passes look at day entries too, and level entries never count days.
  now = kToday + 72h;
  store->CheckForAutomaticUnlocks(5);
  EXPECT_EQ(PlayerPrefs::GetInt("day3"), 1);
}

TEST_F(UnlockManagerTest, AnUnreadableInstallDateIsWrittenAgainAndThePassGoesOn) {
  // Among these are text that is not a number, a value too large for 64 bits, and numbers that fit
  // but are still refused, such as -1 and the last one.
  for (std::string bad : {"yesterday", "", "-1", "99999999999999999999", "3155378976000000000"}) {
    SCOPED_TRACE(bad);
    engine::Log::ClearCaptured();
    // Removes the on2 stored by the previous round, which would otherwise satisfy the check below
    // without the pass doing anything.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("install", bad);
    Make({Entry("on2", Type::UnlockOn2), Entry("day2", Type::UnlockOn2, 0, true)});
    EXPECT_TRUE(Logged(LogLevel::Error, "Unreadable install date \"" + bad + "\""));
    store->CheckForAutomaticUnlocks(1);
    EXPECT_EQ(PlayerPrefs::GetInt("on2"), 1);
    // The replacement date is today, so the day count starts over at zero.
    EXPECT_FALSE(PlayerPrefs::HasKey("day2"));
    EXPECT_EQ(BinaryDate::FromText(PlayerPrefs::GetString("install")), kToday);
  }
  // An install stored as a number of another type reads as unreadable too.
  PlayerPrefs::SetInt("install", 5);
  Make({Entry("on2", Type::UnlockOn2)});
  EXPECT_TRUE(BinaryDate::FromText(PlayerPrefs::GetString("install")).has_value());
}

TEST_F(UnlockManagerTest, TheInstallDateKeepsTheStoredLayout) {
  // 2026-12-27 15:00 UTC: ticks since 0001-01-01 with the UTC kind bit.
  const std::int64_t ticks = 639339804000000000LL;
  // The kind sits in bit 62, above the ticks, so reading has to strip it before it counts them.
  EXPECT_EQ(BinaryDate::ToBinary(kToday), ticks | (std::int64_t{1} << 62));
  EXPECT_EQ(BinaryDate::FromBinary(ticks), kToday);  // kind "unspecified" read as UTC
  EXPECT_EQ(BinaryDate::FromText(std::to_string(ticks | (std::int64_t{1} << 62))), kToday);
  EXPECT_FALSE(BinaryDate::FromText("12 ").has_value());
}

TEST_F(UnlockManagerTest, NewMarksLastAMinuteOfGameTime) {
  Installed(0);
  Make({Entry("a", Type::UnlockOn2), Entry("b", Type::LockedUntilMet)});
  // a gets a stored 1 together with its mark while b gets the mark alone, which separates the two
  // things isNewUnlock depends on.
  store->UnlockNow("a", false, false, true);
  store->SetNewUnlock("b", true);
  EXPECT_TRUE(store->isNewUnlock("a"));
  EXPECT_TRUE(store->isNewUnlock("b"));  // a missing key is not 0
  PlayerPrefs::SetInt("b", 0);
  EXPECT_FALSE(store->isNewUnlock("b"));  // marked, but stored 0
  StepSeconds(30);
  store->CheckForAutomaticUnlocks(-1);
  EXPECT_TRUE(store->isNewUnlock("a"));
  // 30 and 31 seconds add up to 61, just over the minute. now stays put throughout, so the mark's
  // age comes from game time and not from the UTC clock.
  StepSeconds(31);
  store->CheckForAutomaticUnlocks(-1);
  EXPECT_FALSE(store->isNewUnlock("a"));
}

TEST_F(UnlockManagerTest, UnlockTextsAndSortKeys) {
  const auto lockit = std::filesystem::path(engine::Application::streamingAssetsPath()) / "Resources" / "lockit";
  std::filesystem::create_directories(lockit);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // TextManager is activated. Its name matches the entry in Locales.
  std::ofstream(lockit / "global.csv") << "Key;English\nunlockonlevelformatting;Unlocks at level {0}\n"
                                          "unlockondayformatting;Unlocks on day {0}\n";
  auto* texts = engine::GameObject::Create("TextManager");
  texts->SetActive(false);
  texts->AddComponent<Nivo::Txt::TextManager>()->Locales = {"global"};
  texts->SetActive(true);
  Make({Entry("a", Type::UnlockOn2)});
  EXPECT_EQ(store->GetUnlockTranslatedString(Type::UnlockOn5, false), "Unlocks at level 5");
  EXPECT_EQ(store->GetUnlockTranslatedString(Type::UnlockOn3, true), "Unlocks on day 3");
  EXPECT_EQ(store->GetUnlockTranslatedString(Type::LockedUntilMet, false), "");
  EXPECT_EQ(store->GetUnlockTranslatedString(Type::Unlocked, true), "");
  // In ascending order an item that no level opens comes last. UnlockOn5 gives 4, one below its
  // number.
  EXPECT_EQ(UnlockManager::SortByUnlock(Type::LockedUntilMet), INT_MAX);
  EXPECT_EQ(UnlockManager::SortByUnlock(Type::UnlockOn5), 4);
  EXPECT_EQ(Entry("a", Type::UnlockOn3, 25).GetLabel(), "a / UnlockOn3 / x25 Coin");
  EXPECT_EQ(Entry("", Type::UnlockOn3).GetLabel(), "UNASSIGNED");
}

}  // namespace

namespace {

// Both bad values sit in the first entry, so two errors are counted and the second entry must
// still come through whole.
TEST_F(UnlockManagerTest, ATableWithAPriceOrLevelThatIsNotANumberIsLoggedAndTheRestReads) {
  engine::Json json;
  ASSERT_TRUE(engine::ParseJson(R"({"name": "Main", "unlocks": [
      {"id": "bow", "unlockType": "soon", "pricing": {"currency": "Coin", "amount": "lots"}},
      {"id": "cherry", "unlockType": "UnlockOn3", "pricing": {"currency": "Coin", "amount": 40}}]})",
                                "main.json", &json));
  UnlockManager::UnlockList table;
  engine::ReadContext ctx("main.json");
  engine::ReadFieldsOf(json, table, ctx, "UnlockManager");
  EXPECT_EQ(ctx.errors(), 2);
  EXPECT_TRUE(Logged(LogLevel::Error, "main.json"));
  ASSERT_EQ(table.unlocks.size(), 2u);
  // The bad entry keeps its safe defaults: locked until something unlocks it.
  EXPECT_EQ(table.unlocks[0].unlockType, Type::LockedUntilMet);
  Make({table});
  // The fallback passed in differs from the expected type, so the answer has to come from the
  // table entry.
  EXPECT_EQ(store->GetUnlockType("bow", Type::Unlocked), Type::LockedUntilMet);
  EXPECT_EQ(store->GetPricing("cherry").amount, 40);
  store->CheckForAutomaticUnlocks(2);
  EXPECT_EQ(PlayerPrefs::GetInt("cherry"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("bow"));
}

}  // namespace
