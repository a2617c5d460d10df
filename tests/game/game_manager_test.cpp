// The game manager: the loop order, global to list indexes, the state
// machine and its events, dry runs and the first build.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/data/player_prefs.h"
#include "game/flow_test_support.h"
#include "game/game_manager.h"
#include "game/unlock_manager.h"

using engine::LogLevel;
using flow_test::Entry;
using LevelData = GameManager::LevelData;

namespace {

class GameManagerTest : public flow_test::FlowTest {
 protected:
  // A manager whose Start does not build: only its creation matters.
  GameManager* Created(const std::vector<LevelData>& list, int loops = 10, int seed = 12345) {
    // The object stays inactive until the list, loop count and seed are set, so that whatever the
    // manager does on waking sees these values and not its defaults.
    auto* go = engine::GameObject::Create("GameManager");
    go->SetActive(false);
    manager = go->AddComponent<GameManager>();
    manager->allLevels = {GameManager::Levels{"set", list}};
    manager->numSequenceLoops = loops;
    manager->loopSequenceSeed = seed;
    go->SetActive(true);
    return manager;
  }

  // Subscribes the state events to the journal.
  void Listen() {
    // The events are static and the callbacks capture the fixture, so this object is passed as
    // their owner to bind them to its lifetime.
    auto* owner = engine::GameObject::Create("listener");
    // The entries go into the fake loader's journal, which puts events and loader calls into one
    // ordered list. Listen therefore needs the services from SetUp, and must run before a build
    // whose events are wanted.
    GameManager::OnShowLevel.Add([this](int l) { Journal("show:" + std::to_string(l)); }, owner);
    GameManager::OnPrePlay.Add([this](int l) { Journal("prePlay:" + std::to_string(l)); }, owner);
    GameManager::OnLevelStart.Add([this](int l) { Journal("levelStart:" + std::to_string(l)); }, owner);
    GameManager::OnDestroyLevel.Add([this] { Journal("destroyLevel"); }, owner);
    GameManager::OnStateChanged.Add(
        [this](GameManager::State now, GameManager::State old) {
          Journal(std::string("state:") + engine::EnumName(now) + "<-" + engine::EnumName(old));
        },
        owner);
    Steps::OnStepActivated.Add([this](Steps*, int i) { Journal("activated:" + std::to_string(i)); }, owner);
  }
};

// --- the loop order ---

// Neighbouring pairs, the last authored entry standing before position 0,
// for which `same` holds.
template <class F>
int Pairs(const std::vector<LevelData>& list, const std::vector<int>& order, F&& same) {
  // The list must not be empty, since its last entry starts the comparison: the loop order is
  // played right after the authored pass. One pair is tested per position, so a single level
  // looped ten times counts 10 pairs of the same resource.
  int count = 0;
  const LevelData* before = &list.back();
  for (int index : order) {
    const LevelData& here = list[static_cast<std::size_t>(index)];
    if (same(*before, here)) ++count;
    before = &here;
  }
  return count;
}

TEST_F(GameManagerTest, LoopOrderInvariantsOverListsAndSeeds) {
  struct ListCase {
    const char* name;
    std::vector<LevelData> list;
  };
  const std::vector<ListCase> lists = {
      {"one level", {Entry("a")}},
      {"two levels", {Entry("a"), Entry("b")}},
      {"a repeated resource", {Entry("a"), Entry("b"), Entry("a"), Entry("c"), Entry("d")}},
      {"VIPs at both ends", {Entry("a", true), Entry("b"), Entry("c"), Entry("d"), Entry("e", true)}},
      {"repeats next to each other", {Entry("a"), Entry("a"), Entry("b", true), Entry("c", true), Entry("d")}},
      {"many VIPs", {Entry("a", true), Entry("b"), Entry("c", true), Entry("d"), Entry("e", true), Entry("f")}},
  };
  auto sameResource = [](const LevelData& x, const LevelData& y) { return x.levelResource == y.levelResource; };
  auto bothVip = [](const LevelData& x, const LevelData& y) { return x.vip && y.vip; };
  for (const ListCase& c : lists) {
    const int n = static_cast<int>(c.list.size());
    std::vector<int> authored;
    // This is the list repeated ten times unchanged: two levels give 0, 1, 0, 1 and so on, 20
    // entries in all. It is the yardstick for both the contents and the neighbours of the shuffled
    // order.
    for (int i = 0; i < n * 10; ++i) authored.push_back(i % n);
    for (int seed : {1, 77, 12345, -9}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      // Each seed starts from an empty world, so SetUp is called again by hand to restore the
      // types, folders and fake services.
      engine::World::Reset();
      SetUp();
      const std::vector<int> order = Created(c.list, 10, seed)->GetLoopSequence();
      ASSERT_EQ(order.size(), authored.size());
      std::vector<int> sorted = order, expected = authored;
      std::sort(sorted.begin(), sorted.end());
      std::sort(expected.begin(), expected.end());
      // Equal sorted lists mean that the order is a permutation: each list index still occurs
      // exactly ten times.
      EXPECT_EQ(sorted, expected);
      // Exchanges never make new neighbours of one resource or of two VIPs.
      EXPECT_LE(Pairs(c.list, order, sameResource), Pairs(c.list, authored, sameResource));
      // The bound is the authored count and not zero, because some lists start out with such
      // pairs. With VIPs at both ends, each of the ten passes begins with a VIP right after a VIP,
      // which makes 10 pairs.
      EXPECT_LE(Pairs(c.list, order, bothVip), Pairs(c.list, authored, bothVip));
      // If the authored order has no repeats, the first loop level must also differ from the last
      // authored one, which the player has just finished.
      if (Pairs(c.list, authored, sameResource) == 0) {
        EXPECT_NE(c.list[static_cast<std::size_t>(order[0])].levelResource, c.list.back().levelResource);
      }
      // Short lists may have no other valid order. After a and b the loop has to begin with a and
      // alternate, so two levels always keep the authored order.
      if (n >= 5) {
        EXPECT_NE(order, authored);
      }
      // The same seed and list give the same order.
      EXPECT_EQ(Created(c.list, 10, seed)->GetLoopSequence(), order);
    }
  }
}

TEST_F(GameManagerTest, LoopOrderLeavesTheSharedGeneratorAlone) {
  const std::vector<LevelData> list = {Entry("a"), Entry("b"), Entry("c"), Entry("d"), Entry("e")};
  engine::Random::InitState(4242);
  // One draw moves the state away from its seed, so even a reseeding with the same 4242 would be
  // noticed.
  engine::Random::Range(0, 100);
  const engine::Random::State before = engine::Random::state();
  Created(list);
  EXPECT_EQ(engine::Random::state(), before);
}

// --- global index to list index ---

TEST_F(GameManagerTest, GetLevelIndexTable) {
  Created({Entry("a"), Entry("b"), Entry("c"), Entry("d"), Entry("e")});
  const std::vector<int>& seq = manager->GetLoopSequence();
  ASSERT_EQ(seq.size(), 50u);
  struct Case {
    int global;
    int index;
    int loops;
  };
  // The first five levels are played as authored, and then the loop sequence is indexed by the
  // global index minus 5. Global 12 gives seq[7], with 12 / 5 = 2 loops. Global 54 reaches the
  // last entry, seq[49], and 55 wraps to seq[0] while the loop count goes on to 11. A negative
  // index counts as 0.
  const Case cases[] = {{0, 0, 0},       {4, 4, 0},        {5, seq[0], 1},  {6, seq[1], 1},
                        {12, seq[7], 2}, {54, seq[49], 10}, {55, seq[0], 11}, {-3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    // Both outputs start at -1, a value no row expects, so a call that fails to write them is
    // caught.
    int index = -1, loops = -1;
    EXPECT_TRUE(manager->GetLevelIndex(c.global, index, loops));
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(loops, c.loops);
  }
}

TEST_F(GameManagerTest, GetLevelIndexOfOneLevelAndOfNoLoops) {
  Created({Entry("only")});
  for (int g : {0, 1, 7, 30}) {
    int index = -1, loops = -1;
    manager->GetLevelIndex(g, index, loops);
    EXPECT_EQ(index, 0);
    // With one level each global index is a full pass, so the loop count equals the index.
    EXPECT_EQ(loops, g);
  }
  Created({Entry("a"), Entry("b"), Entry("c")}, 0);
  EXPECT_TRUE(manager->GetLoopSequence().empty());
  int index = -1, loops = -1;
  // Without a loop sequence the lookup falls back to the authored order: 7 % 3 is index 1 and 7 /
  // 3 is 2 loops.
  EXPECT_TRUE(manager->GetLevelIndex(7, index, loops));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(loops, 2);
}

TEST_F(GameManagerTest, ListSetsAreTakenByATrueModulo) {
  Created({});
  manager->allLevels = {GameManager::Levels{"zero", {Entry("z")}},
                        GameManager::Levels{"one", {Entry("o1"), Entry("o2")}},
                        GameManager::Levels{"two", {Entry("t1"), Entry("t2"), Entry("t3")}}};
  // The C++ remainder keeps the sign, so -1 % 3 is -1 and would index outside the sets. The true
  // modulo turns -1 into 2, the set of three levels, and -5 into 1, the set of two; 4 also gives
  // 1, and 3 gives 0.
  for (auto [index, size] : {std::pair{-1, 3}, std::pair{-5, 2}, std::pair{4, 2}, std::pair{3, 1}}) {
    GameManager::LevelsIndex = index;
    EXPECT_EQ(manager->GetLevels().size(), static_cast<std::size_t>(size)) << index;
  }
  manager->allLevels.clear();
  // With no sets at all the list is empty, and the lookup reports failure through its return
  // value.
  EXPECT_TRUE(manager->GetLevels().empty());
  int i = 0, loops = 0;
  EXPECT_FALSE(manager->GetLevelIndex(3, i, loops));
}

// The remote configuration may pick another set after the manager was made:
// the loop order follows the set in use.
TEST_F(GameManagerTest, TheLoopOrderFollowsALaterListChoice) {
  Created({});
  manager->allLevels = {GameManager::Levels{"small", {Entry("a"), Entry("b")}},
                        GameManager::Levels{"big", {Entry("a"), Entry("b"), Entry("c"), Entry("d"), Entry("e")}}};
  GameManager::LevelsIndex = 0;
  int index = 0, loops = 0;
  // The lookup comes before the sequence is read, so the order has been brought in line with the
  // chosen set. Two levels in ten loops make 20 entries, and five make 50.
  manager->GetLevelIndex(3, index, loops);
  EXPECT_EQ(manager->GetLoopSequence().size(), 20u);
  GameManager::LevelsIndex = 1;
  manager->GetLevelIndex(7, index, loops);
  EXPECT_EQ(manager->GetLoopSequence().size(), 50u);
  // Global 7 lies two past the five authored levels, hence position 2 of the new order.
  EXPECT_EQ(index, manager->GetLoopSequence()[2]);
}

TEST_F(GameManagerTest, ContinuousAndPreviousIndexesByVipFlag) {
  Created({Entry("a"), Entry("b", true), Entry("c")}, 1);
  // The index counts the earlier levels with the given VIP flag. Before global 3 stand a, b and c:
  // two ordinary levels and one VIP.
  EXPECT_EQ(manager->GetContinuousIndex(3, false), 2);
  EXPECT_EQ(manager->GetContinuousIndex(3, true), 1);
  EXPECT_EQ(manager->GetContinuousIndex(0, false), 0);
  EXPECT_EQ(manager->GetFirstPreviousGlobalIndex(3, true), 1);
  EXPECT_EQ(manager->GetFirstPreviousGlobalIndex(3, false), 2);
  // When no earlier level has the flag the result is 0, even though level 0 is not a VIP here. A
  // caller cannot tell this from a real match at 0 by the number alone.
  EXPECT_EQ(manager->GetFirstPreviousGlobalIndex(1, true), 0);
  // The entry has no name of its own, so the resource name stands in for it; the label adds the
  // VIP mark.
  EXPECT_EQ(manager->GetLevels()[1].GetName(), "b");
  EXPECT_EQ(manager->GetLevels()[1].GetLabel(), "b  ** VIP **");
}

TEST_F(GameManagerTest, ASecondManagerReplacesTheFirst) {
  GameManager* first = Created({Entry("a")});
  engine::Ref<GameManager> firstRef = first;
  GameManager* second = Created({Entry("a")});
  EXPECT_TRUE(Logged(LogLevel::Error, "There was another GameManager in the scene"));
  // The newcomer wins: the first manager is destroyed while the second is being created, before
  // any frame has run, and inst points to the second.
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(GameManager::inst.get(), second);
  // The shared bundle must be available to the second manager even though the first one has just
  // been torn down.
  EXPECT_TRUE(second->GetSharedBundle());
}

// --- the first build ---

TEST_F(GameManagerTest, AFreshStartBuildsTheFirstLevelStraightIntoPlaying) {
  Listen();
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  // BuildDone runs one frame before it looks at the building flag. Without that frame a manager
  // that has not started yet would pass for one that has finished.
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetCurrentLevel(), 0);
  EXPECT_EQ(manager->GetLoadedLevel(), 0);
  EXPECT_EQ(manager->GetState(), GameManager::State::Playing);
  EXPECT_FALSE(manager->isDryRun());
  // No counter was saved, so the first level skips the stay in the menu; the state changes
  // straight from its initial Menu to Playing.
  EXPECT_TRUE(services->Has("state:Playing<-Menu"));
}

TEST_F(GameManagerTest, ASavedLevelOpensTheMenuOnIt) {
  engine::PlayerPrefs::SetInt("lev", 3);
  Listen();
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetCurrentLevel(), 3);
  EXPECT_EQ(manager->GetLoadedLevel(), 3);
  // Global 3 in a list of two is position 1 of the loop order, and two levels can only alternate,
  // so this is list index 1.
  EXPECT_EQ(manager->GetLoadedLevelIndex(), 1);
  EXPECT_EQ(manager->GetState(), GameManager::State::Menu);
  // Forced: the menu is entered again although the state already was Menu.
  EXPECT_TRUE(services->Has("state:Menu<-Menu"));
  EXPECT_FALSE(services->Has("prePlay:3"));
}

TEST_F(GameManagerTest, ADamagedNegativeCounterStartsAtTheFirstLevel) {
  // A counter below zero is treated as 0, so this start goes straight into playing just as a fresh
  // one does.
  engine::PlayerPrefs::SetInt("lev", -4);
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetCurrentLevel(), 0);
  EXPECT_EQ(manager->GetLoadedLevelIndex(), 0);
  EXPECT_EQ(manager->GetState(), GameManager::State::Playing);
}

// --- entering Playing ---

TEST_F(GameManagerTest, EventOrderOnEnteringPlaying) {
  // A saved counter above 0 makes the build stop in the menu, so that Play can be called, and its
  // events recorded, separately.
  engine::PlayerPrefs::SetInt("lev", 1);
  Listen();
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  // A rebuild queues this level's bundle for release at the next play.
  manager->CreateLevel(GameManager::SequenceMode::Menu);
  ASSERT_TRUE(BuildDone());
  // The builds have filled the journal too; clearing it leaves only what Play itself causes.
  services->journal.clear();
  manager->Play();
  // The order matters to listeners. The old bundle reference is released first, the first step is
  // active before the level start is announced, and the state change comes last, when the rest is
  // in place.
  const std::vector<std::string> expected = {"release:lvl1", "prePlay:1", "activated:0", "levelStart:1",
                                             "state:Playing<-Menu"};
  EXPECT_EQ(services->journal, expected);
  EXPECT_TRUE(manager->GetBundlesToUnload().empty());

  // The state already held is ignored unless forced; forced, play runs again.
  services->journal.clear();
  manager->Play();
  EXPECT_TRUE(services->journal.empty());
  manager->Play(true);
  // The release entry is missing this time because the first play emptied the queue of bundles.
  const std::vector<std::string> again = {"prePlay:1", "activated:0", "levelStart:1", "state:Playing<-Playing"};
  EXPECT_EQ(services->journal, again);
}

TEST_F(GameManagerTest, TheLastStepEndsTheGameOnlyForTheCurrentSequence) {
  MakeManager({Entry("lvl0")});
  ASSERT_TRUE(BuildDone());
  ASSERT_TRUE(manager->isPlaying());
  // A null sequence is not the one being played, so its finish must not end the game.
  manager->OnFinished(nullptr);
  EXPECT_TRUE(manager->isPlaying());
  // The level scene has two steps that never complete by themselves. This call moves from the
  // first to the second, and the next one leaves the second.
  manager->GoToNextStep();
  EXPECT_TRUE(manager->isPlaying());
  manager->GoToNextStep();  // leaves the last step: Steps.OnFinished
  EXPECT_TRUE(manager->isInEndOfGame());
  manager->GoToShop();
  EXPECT_TRUE(manager->isInShop());
  manager->GoToMenu();
  EXPECT_EQ(manager->GetState(), GameManager::State::Menu);
}

// --- the level counter and dry runs ---

TEST_F(GameManagerTest, MovingOnSavesTheCounterAndRunsTheUnlocks) {
  auto* store = engine::GameObject::Create("UnlockManager")->AddComponent<UnlockManager>();
  // The unlock names count levels from 1 and the counter counts from 0: UnlockOn2 takes effect
  // when the counter reaches 1, and UnlockOn3 would need 2.
  UnlockManager::Unlock atLevel1{"brush_star", UnlockManager::UnlockType::UnlockOn2, false, {}};
  UnlockManager::Unlock atLevel2{"brush_moon", UnlockManager::UnlockType::UnlockOn3, false, {}};
  store->allUnlocks = {UnlockManager::UnlockList{"only", {atLevel1, atLevel2}}};
  UnlockManager::UnlocksIndex = 0;
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  manager->MoveToNextLevel();
  EXPECT_EQ(manager->GetCurrentLevel(), 1);
  // Flushed at once: a fresh read of the file sees the counter and the unlock.
  engine::PlayerPrefs::Reload();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("lev"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("brush_star"), UnlockManager::itemUnlockedSaveValue);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("brush_moon"));
}

TEST_F(GameManagerTest, DryRunsLeaveTheCounterAlone) {
  MakeManager({Entry("lvl0"), Entry("lvl1"), Entry("lvl2")});
  ASSERT_TRUE(BuildDone());
  manager->CreateLevel(2, true, true);  // a replay from the album
  ASSERT_TRUE(BuildDone());
  EXPECT_TRUE(manager->isDryRun());
  EXPECT_EQ(manager->GetLoadedLevel(), 2);
  manager->MoveToNextLevel();
  EXPECT_TRUE(Logged(LogLevel::Error, "Trying to move to next level on a dry run"));
  // Neither the counter in memory nor the saved one may move. The key is still absent, so the
  // refused call has not even written the old value.
  EXPECT_EQ(manager->GetCurrentLevel(), 0);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("lev"));

  manager->Restart();  // keeps the flag and the level shown
  ASSERT_TRUE(BuildDone());
  EXPECT_TRUE(manager->isDryRun());
  EXPECT_EQ(manager->GetLoadedLevel(), 2);
  EXPECT_TRUE(manager->isPlaying());

  // A build by mode drops the dry run and returns to the counter, which is why level 0 is loaded
  // again after level 2.
  manager->CreateLevel(GameManager::SequenceMode::Menu);
  ASSERT_TRUE(BuildDone());
  EXPECT_FALSE(manager->isDryRun());
  EXPECT_EQ(manager->GetLoadedLevel(), 0);

  manager->CreateLevel(1, false, true);
  ASSERT_TRUE(BuildDone());
  manager->Skip();  // refused on the dry run, then a normal build of the counter
  ASSERT_TRUE(BuildDone());
  EXPECT_FALSE(manager->isDryRun());
  EXPECT_EQ(manager->GetCurrentLevel(), 0);
  EXPECT_TRUE(manager->isPlaying());
  // On a normal build Skip advances the counter and then builds the level it points to, so the
  // counter and the loaded level agree at 1.
  manager->Skip();
  ASSERT_TRUE(BuildDone());
  EXPECT_EQ(manager->GetCurrentLevel(), 1);
  EXPECT_EQ(manager->GetLoadedLevel(), 1);
}

TEST_F(GameManagerTest, RestartAnnouncesTheCounter) {
  // One list keeps the order across the three events. The offsets tell them apart: plain numbers
  // are restarts, those from 100 completions and those from 200 failures.
  std::vector<int> restarted;
  auto* owner = engine::GameObject::Create("listener");
  GameManager::OnRestartLevel.Add([&](int l) { restarted.push_back(l); }, owner);
  GameManager::OnLevelComplete.Add([&](int l) { restarted.push_back(100 + l); }, owner);
  GameManager::OnLevelFailed.Add([&](int l) { restarted.push_back(200 + l); }, owner);
  MakeManager({Entry("lvl0"), Entry("lvl1")});
  ASSERT_TRUE(BuildDone());
  manager->CreateLevel(1, true, true);
  ASSERT_TRUE(BuildDone());
  manager->Restart();
  manager->LevelCompleted();
  manager->LevelFailed();
  // Level 1 is loaded as a dry run while the counter is 0. The restart reports the counter, 0, but
  // completion and failure report the loaded level, giving 100 + 1 and 200 + 1. No frame runs in
  // between, so all three are sent from within the calls.
  EXPECT_EQ(restarted, (std::vector<int>{0, 101, 201}));
}

}  // namespace
