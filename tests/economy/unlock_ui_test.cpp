// The unlock schedule and its gauge: progression between entries, the fill
// and the gift at a full gauge, the choice of schedule, the percent text.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "economy/unlock_ui.h"
#include "economy/unlocks.h"
#include "economy_test.h"
#include "game/model_item.h"

using engine::LogLevel;
using Game::UnlockUI;
using Game::Unlocks;

namespace {

class UnlockUITest : public economy_test::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    // The index is static and outlives a test. The wrapping test leaves it at INT_MIN, so each
    // test starts again from the first schedule.
    Unlocks::UnlocksIndex = 0;
  }

  // The fixture owns the items and the schedules only point at them. Holding them through
  // unique_ptr keeps those pointers valid when the vector grows.
  ModelItem* Item(const std::string& name) {
    items.push_back(std::make_unique<ModelItem>());
    items.back()->set_name(name);
    return items.back().get();
  }
  // A gauge over these schedules (levels; a null item where the level is negative).
  UnlockUI* Gauge(const std::vector<std::vector<int>>& schedules) {
    auto* holder = engine::GameObject::Create("Unlocks");
    // The schedules are sorted when the component wakes, so the holder stays inactive until they
    // have all been added.
    holder->SetActive(false);
    auto* unlocks = holder->AddComponent<Unlocks>();
    for (const auto& levels : schedules) {
      Unlocks::UnlockList list{"s", {}};
      // The sign is only a marker: -6 becomes an entry at level 6 with no item.
      for (int level : levels)
        list.unlocks.push_back(Unlocks::Unlock{std::abs(level), level < 0 ? nullptr : Item("Gift" + std::to_string(level) + "_Model")});
      unlocks->allUnlocks.push_back(list);
    }
    holder->SetActive(true);
    auto* go = engine::GameObject::Create("Gauge");
    go->SetActive(false);
    gauge = go->AddComponent<UnlockUI>();
    gauge->unlocks = unlocks;
    gauge->group = engine::GameObject::Create("Group");
    gauge->progress = engine::GameObject::Create("Progress")->AddComponent<engine::Image>();
    gauge->percent = engine::GameObject::Create("Percent")->AddComponent<engine::Text>();
    gauge->gift = engine::GameObject::Create("Gift");
    // Set to a known value because it is part of the duration that Animate returns for a full
    // gauge.
    gauge->giftPunchDelay = 0.2f;
    go->SetActive(true);
    return gauge;
  }

  std::vector<std::unique_ptr<ModelItem>> items;
  UnlockUI* gauge = nullptr;
};

TEST_F(UnlockUITest, TheGaugeMovesBetweenEntriesLevelByLevel) {
  Gauge({{10, 5}});  // sorted when created
  struct Row {
    int level;
    float previous, progression;
  };
  // Sorted, the entries are 5 and 10, and each gauge spans the five levels since the entry before
  // it. Level 5 moves from 4/5 to 5/5, then level 6 starts over, from 0 to 1/5 of the way to 10.
  const std::vector<Row> rows = {{1, 0.0f, 0.2f}, {2, 0.2f, 0.4f}, {5, 0.8f, 1.0f}, {6, 0.0f, 0.2f}, {10, 0.8f, 1.0f}};
  for (const Row& row : rows) {
    float previous = -1, progression = -1;
    const int entry = row.level <= 5 ? 0 : 1;
    gauge->ComputeProgression(entry, row.level, previous, progression);
    EXPECT_NEAR(previous, row.previous, 1e-6f) << row.level;
    EXPECT_NEAR(progression, row.progression, 1e-6f) << row.level;
  }
  float previous, progression;
  // Two entries at level 3 leave a span of 0 to divide by. The gauge reports 0 and logs the setup
  // error instead.
  Gauge({{3, 3}});
  gauge->ComputeProgression(1, 3, previous, progression);
  EXPECT_EQ(progression, 0.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "Wrong setup for UnlockUI: Gauge two unlocks have the same level around index: 1"));
}

TEST_F(UnlockUITest, AnimateFillsTowardTheNextGiftAndHandsItOverWhenFull) {
  Gauge({{3, 6}});
  std::vector<std::string> events;
  UnlockUI::OnProgressing.Add([&](bool on) { events.push_back(on ? "start" : "stop"); }, gauge);
  UnlockUI::OnBounceGift.Add([&] { events.push_back("bounce"); }, gauge);
  float duration = -1;
  // Level 1 of 3 doesn't fill the gauge, so no item is handed over.
  EXPECT_EQ(gauge->Animate(1, duration), nullptr);  // after level index 0
  EXPECT_FLOAT_EQ(duration, 1.25f);
  EXPECT_TRUE(gauge->group->activeSelf());
  // The text is already synced to the starting fill before a frame has run.
  EXPECT_EQ(gauge->percent->text(), "0%");
  StepSeconds(1.4);
  EXPECT_NEAR(gauge->progress->fillAmount(), 1.0f / 3.0f, 1e-5f);
  EXPECT_EQ(gauge->percent->text(), "33%");
  EXPECT_EQ((std::vector<std::string>{"start", "stop"}), events);

  // Level 3 completes the gauge, so the item is returned at once, ahead of the animation that
  // reveals it.
  ScriptableItem* item = gauge->Animate(3, duration);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetShortName(), "gift3");
  // The 1.25 s fill, the 0.2 s punch delay and another 0.5 s make 1.95 s, which the 2 s step below
  // just outlasts.
  EXPECT_FLOAT_EQ(duration, 1.25f + 0.2f + 0.5f);
  StepSeconds(2.0);
  EXPECT_EQ(gauge->percent->text(), "100%");
  // The bounce comes only after the fill has stopped, and only for the full gauge: the first run
  // ended without one.
  EXPECT_EQ((std::vector<std::string>{"start", "stop", "start", "stop", "bounce"}), events);
}

TEST_F(UnlockUITest, RestingGaugeEndOfScheduleAndAMissingItem) {
  Gauge({{3, -6}});
  // Show takes a level index counted from 0, while Animate takes a level counted from 1. Index 1
  // is level 2, which would go from 1/3 to 2/3, so the gauge rests at 1/3.
  gauge->Show(1);  // no stars on level index 1: the fill before it
  EXPECT_NEAR(gauge->progress->fillAmount(), 1.0f / 3.0f, 1e-5f);
  // The last entry's own level still counts as having an unlock left. The level after it doesn't.
  EXPECT_TRUE(gauge->HasUnlockLeft(6));
  EXPECT_FALSE(gauge->HasUnlockLeft(7));
  float duration;
  // The gauge does fill at level 6, but its entry has no item. The result is null, as for an
  // unfilled gauge, and the log tells the two apart.
  EXPECT_EQ(gauge->Animate(6, duration), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "UnlockUI: Gauge unlock item: 1 is null"));
  EXPECT_EQ(gauge->Animate(7, duration), nullptr);
  EXPECT_FALSE(gauge->group->activeSelf());
  // Index 6 is level 7, past the last entry, so the resting gauge hides just as the animated one
  // does.
  gauge->Show(6);
  EXPECT_FALSE(gauge->group->activeSelf());
}

TEST_F(UnlockUITest, TheScheduleIndexWrapsAndNoScheduleHidesTheGauge) {
  // The index wraps over three schedules, negative values included: 4 gives 1, and -1 gives 2, the
  // last one. INT_MAX and INT_MIN both come to 1, so the wrap must hold at the ends of the int
  // range without overflowing.
  for (auto [index, first] : std::vector<std::pair<int, int>>{{4, 20}, {-1, 30}, {0, 10}, {INT_MAX, 20}, {INT_MIN, 20}}) {
    Unlocks::UnlocksIndex = index;
    Gauge({{10}, {20}, {30}});
    EXPECT_EQ(gauge->unlocks->GetUnlocks()[0].level, first) << index;
  }
  // With no schedules there is no count to wrap the index by, so this case has to be handled
  // before the wrap. Animate still writes a duration of 0 for its caller.
  Gauge({});
  EXPECT_FALSE(gauge->HasUnlockLeft(0));
  float duration = -1;
  EXPECT_EQ(gauge->Animate(1, duration), nullptr);
  EXPECT_EQ(duration, 0.0f);
  EXPECT_FALSE(gauge->group->activeSelf());
}

TEST_F(UnlockUITest, ThePercentRoundsHalvesToEven) {
  Gauge({{3}});
  // 12.5 goes down to 12 and 13.5 goes up to 14, each to the even neighbour. Rounding halves up
  // would give 13% for the first.
  for (auto [fill, text] : std::vector<std::pair<float, std::string>>{{0.125f, "12%"}, {0.135f, "14%"}, {0.999f, "100%"}}) {
    gauge->progress->set_fillAmount(fill);
    gauge->SyncPercent();
    EXPECT_EQ(gauge->percent->text(), text);
  }
}

TEST_F(UnlockUITest, TheFillingToolAppendsShuffledCandidatesAtRandomSpacings) {
  Gauge({{4}});
  Unlocks* unlocks = gauge->unlocks.get();
  unlocks->candidates = {Item("A_Model"), Item("B_Model")};
  // Appends five entries to schedule 0, each two or three levels after the one before. The
  // existing entry at level 4 is the starting point, which makes six in all.
  unlocks->Fill(0, 5, 2, 3);
  const auto& list = unlocks->GetUnlocks();
  ASSERT_EQ(list.size(), 6u);
  for (std::size_t i = 1; i < list.size(); ++i) {
    const int gap = list[i].level - list[i - 1].level;
    EXPECT_TRUE(gap == 2 || gap == 3) << gap;
  }
  // The two candidates are used in shuffled order and then repeat in that same order. Entries 1
  // and 2 therefore differ, and entry 3 is entry 1's item again.
  EXPECT_NE(list[1].item.get(), list[2].item.get());
  EXPECT_EQ(list[1].item.get(), list[3].item.get());
  // A schedule without a first entry is refused.
  unlocks->Fill(3, 2, 1, 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "needs a first entry to fill from"));
}

}  // namespace
