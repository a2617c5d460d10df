// The currency store and its counters: number texts, store operations with
// and without a live counter, two counters of one currency, unsaved
// counters, damaged stored amounts and the display clamp.

#include <clocale>
#include <string>
#include <vector>

#include "economy/currency_counter.h"
#include "economy_test.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

// Tests of stored amounts write the preferences first and then switch a counter on, because the
// counter reads its amount at that moment. They compare three places that may differ: the
// counter's text, the store in memory, and the file as a fresh launch would read it. OnDisk
// reloads the store, so it also throws away writes that were not flushed, and later steps of a
// test work from what the file held.
class CurrencyCounterTest : public economy_test::EconomyTest {
 protected:
  // An enabled counter with a text, set up before its creation runs.
  CurrencyCounter* Counter(Currency currency = Currency::Coin, bool saved = true, int maxValue = 0) {
    auto* go = engine::GameObject::Create("Counter");
    go->SetActive(false);
    auto* counter = go->AddComponent<CurrencyCounter>();
    auto* textObject = engine::GameObject::Create("Value");
    textObject->transform()->SetParent(go->transform(), false);
    counter->value = textObject->AddComponent<engine::Text>();
    counter->currency = currency;
    counter->saved = saved;
    counter->maxValue = maxValue;
    // The counter picks up its fields and its amount here, so the fields must be set before; the
    // text is then right without stepping a frame.
    go->SetActive(true);
    return counter;
  }
  static std::string Shown(CurrencyCounter* counter) { return counter->value->text(); }
};

// Thousands keep one decimal and millions two; the rest is cut off and trailing zeros go: 1550
// gives 1.5k, 999999 gives 999.9k rather than 1000k, 1205000 gives 1.2M. Where the comma locale is
// not installed, setlocale changes nothing and the table still has to hold.
TEST_F(CurrencyCounterTest, NumbersShortenWithKAndMTruncatingWhateverTheLocale) {
  // A locale with a decimal comma, where one is installed.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  CurrencyCounter* counter = Counter();
  const std::vector<std::pair<int, std::string>> table = {
      {0, "0"},          {999, "999"},          {1000, "1k"},          {1099, "1k"},
      {1100, "1.1k"},    {1550, "1.5k"},        {999999, "999.9k"},    {1000000, "1M"},
      {1010000, "1.01M"}, {1100000, "1.1M"},    {1200000, "1.2M"},     {1205000, "1.2M"},
      {1250000, "1.25M"}, {1234567, "1.23M"},   {2000000, "2M"},       {2147483647, "2147.48M"},
  };
  for (const auto& [v, text] : table) EXPECT_EQ(counter->ConvertValueToString(v), text) << v;
  counter->formatValueWithKandM = false;
  EXPECT_EQ(counter->ConvertValueToString(1234567), "1234567");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST_F(CurrencyCounterTest, PayingWithALiveCounterShowsStoresFlushesAndBounces) {
  PlayerPrefs::SetInt("Coin", 100);
  CurrencyCounter* counter = Counter();
  EXPECT_EQ(Shown(counter), "100");
  std::vector<std::pair<Currency, int>> adds;
  CurrencyCounter::OnGlobalAddCurrency.Add([&](Currency c, int n) { adds.emplace_back(c, n); }, counter);
  CurrencyCounter::AddCurrency(Currency::Coin, -30, true, true, true);
  EXPECT_EQ(Shown(counter), "70");
  EXPECT_EQ(counter->value->transform()->localScale().x, 0.8f);  // the bounce starts
  EXPECT_EQ(OnDisk("Coin"), 70);
  // Listeners get the signed change, -30, not the new total.
  EXPECT_EQ(adds, (std::vector<std::pair<Currency, int>>{{Currency::Coin, -30}}));
  Step(30);
  EXPECT_FLOAT_EQ(counter->value->transform()->localScale().x, 1.0f);
}

TEST_F(CurrencyCounterTest, WithoutACounterTheStoreNeverGoesBelowZeroAndFlushesOnlyWhenAsked) {
  PlayerPrefs::SetInt("Coin", 20);
  PlayerPrefs::Save();
  CurrencyCounter::AddCurrency(Currency::Coin, 15, true, false, false);
  EXPECT_EQ(CurrencyCounter::GetCurrency(Currency::Coin), 35);
  EXPECT_EQ(OnDisk("Coin"), 20);  // not flushed, so a fresh read still sees 20
  // The reload above dropped the unflushed 15, so this works from 20, and 20 - 50 is held at 0.
  // The second of the three flags is the one that asks for the flush.
  CurrencyCounter::AddCurrency(Currency::Coin, -50, false, true, false);
  EXPECT_EQ(OnDisk("Coin"), 0);
  CurrencyCounter::SetCurrency(Currency::RewardedVideo, 7, true, true);
  EXPECT_EQ(OnDisk("RewardedVideo"), 7);
}

TEST_F(CurrencyCounterTest, TwoCountersOfOneCurrencyNeverWriteAStaleBase) {
  PlayerPrefs::SetInt("Coin", 10);
  CurrencyCounter* first = Counter();
  CurrencyCounter* second = Counter();
  first->AddCurrency(5);
  second->AddCurrency(5);
  CurrencyCounter::AddCurrency(Currency::Coin, 3, false, false, false);  // a store write the counters didn't see
  first->AddCurrency(1);
  // 10 + 5 + 5 + 3 + 1: each write starts from the stored amount, not from the number a counter
  // last showed, and the other counter's text follows too.
  EXPECT_EQ(CurrencyCounter::GetCurrency(Currency::Coin), 24);
  EXPECT_EQ(Shown(first), "24");
  EXPECT_EQ(Shown(second), "24");
  // With two live counters, the one created first is found.
  EXPECT_EQ(CurrencyCounter::FindCounter(Currency::Coin), first);
}

TEST_F(CurrencyCounterTest, AnUnsavedCounterKeepsItsAmountInMemoryAndLeavesTheStoreAlone) {
  PlayerPrefs::SetInt("Coin", 500);
  PlayerPrefs::Save();
  CurrencyCounter* counter = Counter(Currency::Coin, false);
  EXPECT_EQ(Shown(counter), "0");
  counter->AddCurrency(12);
  CurrencyCounter::AddCurrency(Currency::Coin, 3, true, true, false);
  EXPECT_EQ(Shown(counter), "15");
  // While the unsaved counter is live it answers for the currency: 12 + 3, not the stored 500.
  EXPECT_EQ(CurrencyCounter::GetCurrency(Currency::Coin), 15);
  // Quitting and switching off must not write the 15; once the counter is off, reads go back to
  // the store.
  counter->OnApplicationQuit();
  counter->gameObject()->SetActive(false);
  EXPECT_EQ(OnDisk("Coin"), 500);
  EXPECT_EQ(CurrencyCounter::GetCurrency(Currency::Coin), 500);
}

TEST_F(CurrencyCounterTest, ADamagedOrNegativeStoredAmountIsLoggedAndReadsAsZero) {
  PlayerPrefs::SetString("Coin", "lots");
  PlayerPrefs::SetInt("RewardedVideo", -4);
  CurrencyCounter* coins = Counter();
  CurrencyCounter* videos = Counter(Currency::RewardedVideo);
  EXPECT_EQ(Shown(coins), "0");
  EXPECT_EQ(Shown(videos), "0");
  EXPECT_TRUE(Logged(LogLevel::Error, "Stored amount under \"Coin\" is not a whole number; read as 0"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Stored amount under \"RewardedVideo\" is negative (-4); read as 0"));
  // The next payment works from 0 and repairs the key.
  coins->AddCurrency(8);
  EXPECT_EQ(PlayerPrefs::GetInt("Coin"), 8);
}

TEST_F(CurrencyCounterTest, TheDisplayIsClampedToTheMaximumButTheStoreKeepsMoreUntilTheNextWrite) {
  PlayerPrefs::SetInt("RewardedVideo", 12);
  CurrencyCounter* counter = Counter(Currency::RewardedVideo, true, 10);
  EXPECT_EQ(Shown(counter), "10");
  EXPECT_TRUE(counter->isMaxed(false));
  EXPECT_EQ(PlayerPrefs::GetInt("RewardedVideo"), 12);
  // The change applies to the stored 12, not the shown 10: 12 - 1 is 11, clamped to 10 on writing.
  // Working from the shown amount would give 9.
  counter->AddCurrency(-1);
  EXPECT_EQ(PlayerPrefs::GetInt("RewardedVideo"), 10);
  EXPECT_EQ(Shown(counter), "10");
}

TEST_F(CurrencyCounterTest, CreditedUnitsAreStoredAtOnceAndShownWhenReleased) {
  PlayerPrefs::SetInt("Coin", 40);
  CurrencyCounter* counter = Counter();
  ASSERT_TRUE(CurrencyCounter::Credit(Currency::Coin, 25));
  EXPECT_EQ(OnDisk("Coin"), 65);
  EXPECT_EQ(Shown(counter), "40");
  EXPECT_EQ(counter->GetValue(false), 40);
  // The text is the stored amount minus what is held back, so far 65 - 25. Releasing 5 leaves 20
  // held and shows 45; the purchase below then gives 55 - 20 = 35.
  counter->ShowCredited(5);
  EXPECT_EQ(Shown(counter), "45");
  // A purchase meanwhile works on the stored amount; the held-back units stay hidden.
  CurrencyCounter::AddCurrency(Currency::Coin, -10, true, true, false);
  EXPECT_EQ(OnDisk("Coin"), 55);
  EXPECT_EQ(Shown(counter), "35");
  counter->ShowCredited(20);
  EXPECT_EQ(Shown(counter), "55");
  EXPECT_EQ(CurrencyCounter::GetHeldBack(Currency::Coin), 0);
  // A currency shown by an unsaved counter is never credited to the store.
  Counter(Currency::RewardedVideo, false);
  EXPECT_FALSE(CurrencyCounter::Credit(Currency::RewardedVideo, 3));
  EXPECT_FALSE(PlayerPrefs::HasKey("RewardedVideo"));
}

}  // namespace
