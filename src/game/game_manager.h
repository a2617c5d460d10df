// GameManager: the one long-lived owner of the game's progress through its
// levels. It holds the authored level lists, builds the repeatable loop
// order used once the authored list is used up, maps the global level
// counter to a list entry, keeps the counter "lev" in the preferences, runs
// the Menu / Playing / EndOfGame / Shop state machine, owns the level build
// routine (level_build.cpp) and announces all of it through static events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/data/asset_bundle.h"
#include "engine/data/fields.h"
#include "game/customers.h"
#include "game/level.h"
#include "game/rewarder_base.h"
#include "game/selector_attributes.h"
#include "game/shop.h"
#include "game/skills.h"
#include "game/steps.h"

class GameManager : public engine::Behaviour {
  ENGINE_COMPONENT(GameManager)

 public:
  // One entry of a level list.
  struct LevelData {
    ENGINE_FIELDS(LevelData, FIELD(name), FIELD(vip), FIELD(notes), FIELD(levelResource),
                  FIELD_ATTR(SceneSelectorAttribute, scene), FIELD(levelOverride))
   public:
    std::string name;
    bool vip = false;
    std::string notes;  // authoring notes; nothing reads them
    // The level's bundle file in the bundle folder, and its Level asset.
    std::string levelResource;
    // The level's own scene, loaded additively.
    std::string scene;
    // Applied to the level's clone when active.
    Level::Override levelOverride;

    // `name`, or `levelResource` when it is empty.
    const std::string& GetName() const { return name.empty() ? levelResource : name; }
    // The label level pickers show: name, a polish mark, a VIP mark.
    std::string GetLabel() const;
  };

  // An authored level set.
  struct Levels {
    ENGINE_FIELDS(Levels, FIELD(name), FIELD(levels))
   public:
    std::string name;
    std::vector<LevelData> levels;
  };

  enum class State { Menu = 0, Playing = 1, EndOfGame = 2, Shop = 3 };
  ENGINE_NESTED_ENUM(State, Menu, Playing, EndOfGame, Shop)
  // The state a freshly built level enters; None leaves the state as it is.
  enum class SequenceMode { None = 0, Play = 1, Menu = 2 };
  ENGINE_NESTED_ENUM(SequenceMode, None, Play, Menu)

  ENGINE_FIELDS(GameManager, FIELD(allLevels), FIELD(DEBUGLevelsOverride), FIELD(loopSequenceSeed),
                FIELD(numSequenceLoops), FIELD(loopCustomers),
                FIELD_ATTR(SceneSelectorAttribute, environmentScene), FIELD(rewarder), FIELD(skills),
                FIELD_ATTR(SceneSelectorAttribute, mainScene), FIELD(sharedAssetBundle),
                FIELD_ATTR(LevelSelectorAttribute, DEBUGStartLevel),
                FIELD(surpriseLoops), FIELD(loopedLevelRequest), FIELD(loopedLevelTodo))

 public:
  static constexpr const char* kLevelKey = "lev";

  // The singleton.
  static engine::Ref<GameManager> inst;
  // Which authored set plays (remote tunable), taken modulo the sets' count.
  static int LevelsIndex;
  // Every level is a surprise (remote tunable).
  static bool AlwaysSurprise;

  // --- static events ---
  static inline engine::Event<int> OnShowLevel;     // the global index built, before its state
  static inline engine::Event<> OnDestroyLevel;     // before a build unloads the previous level scene
  static inline engine::Event<int> OnPrePlay;       // entering Playing, before Steps.Play
  static inline engine::Event<int> OnLevelStart;    // entering Playing, after Steps.Play
  static inline engine::Event<State, State> OnStateChanged;  // (new, old)
  static inline engine::Event<int> OnRestartLevel;
  static inline engine::Event<int> OnLevelComplete;
  static inline engine::Event<int> OnLevelFailed;

  // --- serialized fields ---
  std::vector<Levels> allLevels;
  int DEBUGLevelsOverride = -1;  // nothing reads it
  int loopSequenceSeed = 12345;
  int numSequenceLoops = 10;
  std::vector<std::string> loopCustomers;
  std::string environmentScene;
  engine::Ref<RewarderBase> rewarder;
  engine::Ref<Skills> skills;
  std::string mainScene = "main";
  std::string sharedAssetBundle = "shared";
  std::string DEBUGStartLevel;
  bool surpriseLoops = false;
  std::string loopedLevelRequest;
  std::string loopedLevelTodo;

  GameManager();
  GameManager(const GameManager& other) = default;

  // --- level lists and indexes ---
  // The active set, allLevels[LevelsIndex mod count] (a true modulo, so a
  // negative remote value still picks a set); empty when there are none.
  const std::vector<LevelData>& GetLevels() const;
  // Maps a global index to an index of the active list and the number of
  // times the list was gone through. False (and -1, 0) when the list is empty.
  bool GetLevelIndex(int globalIndex, int& levelIndex, int& loopAmount);
  // How many global indexes below `globalIndex` map to a level whose VIP flag is `vip`.
  int GetContinuousIndex(int globalIndex, bool vip);
  // The nearest global index below `globalIndex` whose level has that VIP
  // flag; 0 when there is none.
  int GetFirstPreviousGlobalIndex(int globalIndex, bool vip);
  const std::vector<int>& GetLoopSequence() const { return loopSequence; }

  // --- plain reads ---
  int GetCurrentLevel() const { return currentLevel; }
  int GetLoadedLevel() const { return loadedLevel; }
  int GetLoadedLevelIndex() const { return loadedLevelIndex; }
  Level* GetLevel() const { return level.get(); }
  const LevelData* GetLevelData() const;
  Steps* GetSteps() const { return steps.get(); }
  Customers* GetCustomers() const { return customers.get(); }
  Shop* GetShop() const { return shop.get(); }
  engine::AssetBundle* GetSharedBundle() const { return sharedBundle.get(); }
  const std::string& GetLoadedEnvironment() const { return loadedEnvironment; }
  const std::string& GetLoadedScene() const { return loadedScene; }
  State GetState() const { return state; }
  bool isDryRun() const { return dryRun; }
  bool isPlaying() const { return state == State::Playing; }
  bool isInEndOfGame() const { return state == State::EndOfGame; }
  bool isInShop() const { return state == State::Shop; }
  // True while a build routine runs.
  bool isBuilding() const { return building; }
  // The bundles of earlier levels waiting for the next play.
  const std::vector<engine::Ref<engine::AssetBundle>>& GetBundlesToUnload() const { return bundlesToUnload; }
  engine::AssetBundle* GetLevelBundle() const { return levelBundle.get(); }
  const std::vector<engine::Ref<engine::AssetBundle>>& GetLevelAdditionalBundles() const {
    return levelAdditionalBundles;
  }

  // --- the level counter ---
  void SetCurrentLevel(int newLevel);
  // Writes "lev" and flushes the store.
  void SaveLevel();
  // Refused (logged) on a dry run; else the counter goes up, is saved and
  // the automatic unlocks run.
  void MoveToNextLevel();

  // --- states ---
  void SetState(State newState, bool force, bool stopCoroutines);
  void Play() { Play(false); }
  void Play(bool force) { SetState(State::Playing, force, true); }
  void GoToMenu() { SetState(State::Menu, false, true); }
  void GoToShop() { SetState(State::Shop, false, true); }
  void EndOfGame() { SetState(State::EndOfGame, false, true); }

  // --- builds (each stops the running one first) ---
  // Builds the current level, not a dry run, entering `mode`.
  void CreateLevel(SequenceMode mode);
  void CreateLevelAndGoToMenu() { CreateLevel(SequenceMode::Menu); }
  // Builds global index `levelToCreate`; Playing afterwards when
  // `immediatePlay`, else the state stays.
  void CreateLevel(int levelToCreate, bool immediatePlay, bool doDryRun);
  // Does nothing.
  void CreateLevel(bool /*immediatePlay*/) {}
  // Rebuilds the loaded level into Playing, keeping the dry-run flag.
  void Restart();
  // Moves the counter on and builds the new current level into Playing.
  void Skip();
  void GoToNextStep();
  void LevelCompleted() { OnLevelComplete.Raise(loadedLevel); }
  void LevelFailed() { OnLevelFailed.Raise(loadedLevel); }
  // Steps.OnFinished: the current sequence ended while playing.
  void OnFinished(Steps* finished);

  // Opens the level bundle `name` through the cache and loads its Level;
  // null when the bundle does not open or holds no such Level.
  Level* LoadLevelBundle(const std::string& name, engine::AssetBundle*& bundle);
  // Loads `environment` additively as the active scene when it is not the
  // loaded one (unloading the old one), without waiting.
  void LoadEnvironmentSceneIfNeeded(const std::string& environment);

  // --- editor tools ---
  void ShuffleLoopCustomers();
  void VerifyCustomers();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The index of the active set in allLevels (-1 without sets).
  int ActiveSetIndex() const;
  void BuildLoopSequence();
  // Rebuilds the loop order when the active list is not the one it was built for.
  void EnsureLoopSequence();
  bool CanSwap(int p, int q) const;
  const LevelData& EntryAt(int position) const;
  void StartBuild(int levelToCreate, SequenceMode mode, bool doDryRun);
  // The level build (level_build.cpp).
  engine::Routine CreateLevelCR(int levelToCreate, SequenceMode mode, bool doDryRun);
  void SetupLevel(int loopAmount);
  // Logs how the level just played ended: its steps' scores.
  void LogLevelResult() const;
  void SetupPortraitsAndNotepads();
  void SetupLights();
  void SetupCustomersAndShop();

  // --- run-time state ---
  int currentLevel = -1;
  int loadedLevel = -1;
  int loadedLevelIndex = -1;
  std::vector<int> loopSequence;
  int loopSequenceSet = -1;   // the set the loop order was built for
  int loopSequenceSize = -1;  // and that set's size then
  bool dryRun = false;
  State state = State::Menu;
  engine::Ref<Level> level;
  int levelDataSet = -1;  // the entry levelData names: allLevels[set].levels[index]
  int levelDataIndex = -1;
  engine::Ref<Steps> steps;
  engine::Ref<Customers> customers;
  engine::Ref<Shop> shop;
  std::string loadedEnvironment;
  std::string loadedScene;
  engine::Ref<engine::AssetBundle> sharedBundle;
  engine::Ref<engine::AssetBundle> levelBundle;
  std::vector<engine::Ref<engine::AssetBundle>> levelAdditionalBundles;
  std::vector<engine::Ref<engine::AssetBundle>> bundlesToUnload;
  bool building = false;
  // Set by the scene loader when the last requested environment and level
  // scene loads are done; shared with the completion callbacks so that a
  // build stopped meanwhile leaves nothing dangling.
  std::shared_ptr<bool> environmentLoaded;
  std::shared_ptr<bool> levelSceneLoaded;
};
