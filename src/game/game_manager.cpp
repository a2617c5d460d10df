/*
 * Keeps the player's level counter, turns that ever-growing number into an entry of the active
 * level set, and drives the game's states. Start reads the saved counter and starts a build
 * coroutine; Restart, Skip and CreateLevel go through the same StartBuild. SetState(Playing)
 * starts the level's Steps, whose end comes back through OnFinished and leads to EndOfGame. After
 * the first pass in authored order, levels come from a shuffled loopSequence, which is made from a
 * fixed seed and so repeats from run to run.
 */
#include "game/game_manager.h"

#include <filesystem>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "game/level_build_services.h"
#include "game/model_item.h"
#include "support/text/text_util.h"
#include "game/unlock_manager.h"
#include "support/helpers/helpers.h"

engine::Ref<GameManager> GameManager::inst;
// Taken modulo the number of sets, so any value is valid: with three sets, 4 selects set 1.
int GameManager::LevelsIndex = 4;
bool GameManager::AlwaysSurprise = false;

namespace {

// A modulo into [0, count) for any sign of `value`; count must be positive.
int TrueMod(int value, int count) {
  // The C++ remainder takes the sign of the dividend: -1 % 5 is -1, and adding 5 gives 4.
  const int m = value % count;
  return m < 0 ? m + count : m;
}

const char* StateName(GameManager::State state) {
  const char* name = engine::EnumName(state);
  return name ? name : "?";
}

}  // namespace

// The scene name marks a polish level, in any letter case. A plain label ends in a space.
std::string GameManager::LevelData::GetLabel() const {
  if (GetName().empty() || scene.empty()) return "UNASSIGNED";
  std::string label = GetName();
  label += Nivo::Txt::LowerInvariant(scene).find("polish") != std::string::npos ? " [POLISH]" : " ";
  if (vip) label += " ** VIP **";
  return label;
}

GameManager::GameManager() { bundlesToUnload.reserve(256); }

// --- lists and indexes ---

int GameManager::ActiveSetIndex() const {
  return allLevels.empty() ? -1 : TrueMod(LevelsIndex, static_cast<int>(allLevels.size()));
}

const std::vector<GameManager::LevelData>& GameManager::GetLevels() const {
  // Gives the function something to return by reference when there is no set.
  static const std::vector<LevelData> none;
  const int set = ActiveSetIndex();
  if (set < 0) return none;
  return allLevels[static_cast<std::size_t>(set)].levels;
}

// Only for positions inside loopSequence, and only while the sequence belongs to the active set;
// neither is checked here.
const GameManager::LevelData& GameManager::EntryAt(int position) const {
  const auto& list = GetLevels();
  return list[static_cast<std::size_t>(loopSequence[static_cast<std::size_t>(position)])];
}

// Tells whether the entry at q may move to position p, judged by p's present neighbours; a swap
// needs the answer both ways. Neighbouring positions are always refused, since the entry at q is
// then itself the neighbour. With A B C D, positions 0 and 2 can swap if none is VIP: C fits
// between the authored last entry D and B, and A fits between B and D.
bool GameManager::CanSwap(int p, int q) const {
  const auto& list = GetLevels();
  const int last = static_cast<int>(loopSequence.size()) - 1;
  // Before position 0 stands the last authored entry: the loop follows it.
  const LevelData& before = p == 0 ? list.back() : EntryAt(p - 1);
  const LevelData& atP = EntryAt(p);
  const LevelData& atQ = EntryAt(q);
  const LevelData* after = p < last ? &EntryAt(p + 1) : nullptr;
  if (atQ.levelResource == before.levelResource || atQ.levelResource == atP.levelResource) return false;
  if (after && atQ.levelResource == after->levelResource) return false;
  // A plain level moving in, or a VIP taking a VIP's place, adds no new VIP neighbours, so the
  // checks below can be skipped.
  if (!atQ.vip || atP.vip) return true;
  // A VIP level moving in where a plain one stood gets no VIP neighbour.
  if (before.vip) return false;
  if (!after) return true;
  return !after->vip;
}

void GameManager::BuildLoopSequence() {
  loopSequence.clear();
  const auto& list = GetLevels();
  // Noted before the early return, so EnsureLoopSequence doesn't rebuild on each call for an empty
  // set.
  loopSequenceSet = ActiveSetIndex();
  loopSequenceSize = static_cast<int>(list.size());
  const int n = static_cast<int>(list.size());
  const int loops = numSequenceLoops > 0 ? numSequenceLoops : 0;
  if (n == 0 || loops == 0) return;

  // The generator is shared, so its state is put back at the end and the fixed seed doesn't make
  // other random draws repeat.
  const engine::Random::State saved = engine::Random::state();
  engine::Random::InitState(loopSequenceSeed);
  const int length = n * loops;
  loopSequence.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) loopSequence.push_back(i % n);
  // Ten tries per position: 20 levels in 3 loops give 60 positions and 600 tries. Swaps only move
  // entries, so each level still appears once per loop on average. Changing the number or order of
  // the draws changes the level order players get.
  const long long attempts = static_cast<long long>(length) * 10;
  for (long long attempt = 0; attempt < attempts; ++attempt) {
    const int a = engine::Random::Range(0, length);
    const int b = engine::Random::Range(0, length);
    if (a != b && CanSwap(a, b) && CanSwap(b, a))
      std::swap(loopSequence[static_cast<std::size_t>(a)], loopSequence[static_cast<std::size_t>(b)]);
  }
  engine::Random::set_state(saved);
}

// Compares only the set and its size; a new seed or loop count takes effect with the next
// BuildLoopSequence.
void GameManager::EnsureLoopSequence() {
  if (ActiveSetIndex() != loopSequenceSet || static_cast<int>(GetLevels().size()) != loopSequenceSize) BuildLoopSequence();
}

// The first n levels come in authored order, later ones from loopSequence, which itself wraps.
// With 10 levels and a sequence of 30, global level 25 reads position 15 with loopAmount 2, and
// level 40 reads position 0 with loopAmount 4. Negative numbers count as 0. Without levels it
// returns false and levelIndex is -1.
bool GameManager::GetLevelIndex(int globalIndex, int& levelIndex, int& loopAmount) {
  levelIndex = -1;
  loopAmount = 0;
  const int n = static_cast<int>(GetLevels().size());
  if (n == 0) return false;
  EnsureLoopSequence();
  const int g = globalIndex < 0 ? 0 : globalIndex;
  if (g < n || n == 1 || loopSequence.empty())
    levelIndex = g % n;
  else
    levelIndex = loopSequence[static_cast<std::size_t>((g - n) % static_cast<int>(loopSequence.size()))];
  loopAmount = g < n ? 0 : g / n;
  return true;
}

// Counts the levels of the given kind before globalIndex. If the set starts plain, plain, VIP,
// then index 3 gives 2 for plain and 1 for VIP. It walks up from 0, so the cost grows with the
// index.
int GameManager::GetContinuousIndex(int globalIndex, bool vip) {
  const auto& list = GetLevels();
  int count = 0;
  for (int g = 0; g < globalIndex; ++g) {
    int index = 0, loops = 0;
    if (GetLevelIndex(g, index, loops) && list[static_cast<std::size_t>(index)].vip == vip) ++count;
  }
  return count;
}

// Returns 0 both when level 0 matches and when no earlier level does.
int GameManager::GetFirstPreviousGlobalIndex(int globalIndex, bool vip) {
  const auto& list = GetLevels();
  for (int g = globalIndex - 1; g >= 0; --g) {
    int index = 0, loops = 0;
    if (GetLevelIndex(g, index, loops) && list[static_cast<std::size_t>(index)].vip == vip) return g;
  }
  return 0;
}

// Looks in the set and index kept in levelDataSet and levelDataIndex, not in the active set, so
// changing LevelsIndex doesn't change the answer. Null when either is out of range.
const GameManager::LevelData* GameManager::GetLevelData() const {
  if (levelDataSet < 0 || levelDataSet >= static_cast<int>(allLevels.size())) return nullptr;
  const auto& list = allLevels[static_cast<std::size_t>(levelDataSet)].levels;
  if (levelDataIndex < 0 || levelDataIndex >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(levelDataIndex)];
}

// --- the level counter ---

void GameManager::SetCurrentLevel(int newLevel) {
  currentLevel = newLevel;
  SaveLevel();
}

void GameManager::SaveLevel() {
  engine::PlayerPrefs::SetInt(kLevelKey, currentLevel);
  engine::PlayerPrefs::Save();
}

void GameManager::MoveToNextLevel() {
  // A dry run must not change the player's saved progress.
  if (dryRun) {
    engine::Debug::LogError("Trying to move to next level on a dry run");
    return;
  }
  // The counter never wraps here; GetLevelIndex maps it to an entry.
  ++currentLevel;
  SaveLevel();
  if (UnlockManager::inst) UnlockManager::inst->CheckForAutomaticUnlocks(currentLevel);
}

// --- states ---

void GameManager::SetState(State newState, bool force, bool stopCoroutines) {
  // With force the same state is entered again: a forced Playing restarts the steps, and
  // OnStateChanged is raised with equal old and new states.
  if (newState == state && !force) return;
  if (stopCoroutines) StopAllCoroutines();
  if (newState == State::Playing) {
    LevelBuildServices& services = LevelBuildServices::Current();
    // These bundles are held until play begins. Their references are dropped before
    // ReleaseUnusedAssets, so what only they kept can go, and the list is cleared so that none is
    // dropped twice.
    for (const auto& bundle : bundlesToUnload) services.AddRef(bundle.get(), -1);
    bundlesToUnload.clear();
    services.ReleaseUnusedAssets();
    // `state` still has its old value during OnPrePlay, Play and OnLevelStart; it changes only
    // after them.
    OnPrePlay.Raise(loadedLevel);
    if (steps)
      steps->Play();
    else
      engine::Debug::LogError("Playing a level without Steps: level " + std::to_string(loadedLevel));
    OnLevelStart.Raise(loadedLevel);
  }
  const State old = state;
  state = newState;
  if (newState == State::EndOfGame && old != newState) LogLevelResult();
  if (old != newState) engine::Debug::Log(std::string("Game state: ") + StateName(old) + " -> " + StateName(newState));
  OnStateChanged.Raise(newState, old);
}

void GameManager::LogLevelResult() const {
  // Gives one log line, such as "Level 7 ended: Cake, scores Cut 3, Paint not rated"; a negative
  // score means not rated.
  const LevelData* entry = GetLevelData();
  std::string line = "Level " + std::to_string(loadedLevel) + " ended: " + (entry ? entry->GetName() : "?") +
                     (dryRun ? " (dry run)" : "") + ", scores";
  bool any = false;
  if (steps)
    for (const auto& step : steps->steps)
      if (Game::Step* s = step.get()) {
        const int score = s->GetScore();
        line += std::string(any ? ", " : " ") + s->gameObject()->name() + " " +
                (score < 0 ? std::string("not rated") : std::to_string(score));
        any = true;
      }
  if (!any) line += " none";
  engine::Debug::Log(line);
}

// Steps::OnFinished is shared by all Steps, so reports from others, or outside play, are ignored.
void GameManager::OnFinished(Steps* finished) {
  if (finished && finished == steps.get() && state == State::Playing) SetState(State::EndOfGame, false, true);
}

void GameManager::GoToNextStep() {
  if (isPlaying() && steps) steps->GoToNextStep();
}

// --- builds ---

void GameManager::StartBuild(int levelToCreate, SequenceMode mode, bool doDryRun) {
  // Ends a build still running, so two never work on the level at once. Other coroutines of this
  // manager stop as well.
  StopAllCoroutines();
  StartCoroutine(CreateLevelCR(levelToCreate, mode, doDryRun));
}

void GameManager::CreateLevel(SequenceMode mode) { StartBuild(currentLevel, mode, false); }

void GameManager::CreateLevel(int levelToCreate, bool immediatePlay, bool doDryRun) {
  StartBuild(levelToCreate, immediatePlay ? SequenceMode::Play : SequenceMode::None, doDryRun);
}

void GameManager::Restart() {
  // The event carries the player's counter, while the build repeats the loaded level, which can
  // differ after a dry run.
  OnRestartLevel.Raise(currentLevel);
  StartBuild(loadedLevel, SequenceMode::Play, dryRun);
}

void GameManager::Skip() {
  MoveToNextLevel();
  StartBuild(currentLevel, SequenceMode::Play, false);
}

// `bundle` can be set even when the result is null, if the bundle opened but holds no such Level;
// the caller then still has a bundle to release.
Level* GameManager::LoadLevelBundle(const std::string& name, engine::AssetBundle*& bundle) {
  bundle = LevelBuildServices::Current().LoadBundle(
      (std::filesystem::path(ModelItem::GetAssetBundlesPath()) / name).string());
  if (!bundle) return nullptr;
  return bundle->LoadAsset<Level>(name);
}

void GameManager::LoadEnvironmentSceneIfNeeded(const std::string& environment) {
  if (environment == loadedEnvironment) return;
  LevelBuildServices& services = LevelBuildServices::Current();
  if (!loadedEnvironment.empty()) services.UnloadScene(loadedEnvironment);
  // Each load has its own flag, shared with its callback, so a late callback of an earlier load
  // can't mark the newer one as done.
  auto done = std::make_shared<bool>(false);
  environmentLoaded = done;
  // A load that couldn't start counts as done, since no callback would ever set the flag.
  if (!services.LoadScene(environment, true, [done] { *done = true; })) *done = true;
  loadedEnvironment = environment;
}

// --- life ---

void GameManager::Awake() {
  // The newer manager wins. The old one is destroyed before `inst` is set, so its OnDestroy can't
  // clear the new value.
  if (inst && inst.get() != this) {
    engine::Debug::LogError("There was another GameManager in the scene");
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
  BuildLoopSequence();
  engine::Object::DontDestroyOnLoad(gameObject());

  const std::string path = (std::filesystem::path(ModelItem::GetAssetBundlesPath()) / sharedAssetBundle).string();
  // A manager that replaces another finds the bundle already open.
  for (engine::AssetBundle* open : engine::AssetBundle::GetAllLoadedAssetBundles())
    if (Nivo::Txt::LowerInvariant(open->name()) == Nivo::Txt::LowerInvariant(sharedAssetBundle)) sharedBundle = open;
  if (!sharedBundle) {
    sharedBundle = engine::AssetBundle::LoadFromFile(path);
    if (sharedBundle) engine::Debug::Log("Opened shared asset bundle: " + path);
  }
  if (!sharedBundle) engine::Debug::LogError("Couldn't load shared asset bundle: " + sharedAssetBundle);
}

void GameManager::Start() {
  const int saved = engine::PlayerPrefs::GetInt(kLevelKey, 0);
  // A damaged store gives no negative level.
  currentLevel = saved < 0 ? 0 : saved;
  Steps::OnFinished.Add(this, &GameManager::OnFinished);
  // A new player goes straight into level 0; later levels open on the menu.
  StartBuild(currentLevel, currentLevel == 0 ? SequenceMode::Play : SequenceMode::Menu, false);
}

void GameManager::OnDestroy() {
  // Pairs with the Add in Start; otherwise the shared event would keep calling a destroyed
  // manager.
  Steps::OnFinished.Remove(this, &GameManager::OnFinished);
  if (inst.get() == this) inst = nullptr;
}

// --- editor tools ---

void GameManager::ShuffleLoopCustomers() {
  Nivo::Helpers::Helpers::Shuffle(loopCustomers, static_cast<int>(loopCustomers.size()));
}

// Loads each loop customer in turn and logs one line for it: the first check that fails, or OK.
// The default Customers supplies the bone names when the scene has none.
void GameManager::VerifyCustomers() {
  const Customers defaults;
  const std::vector<std::string>& headNames = customers ? customers->lookAtResultTransform : defaults.lookAtResultTransform;
  for (std::size_t i = 0; i < loopCustomers.size(); ++i) {
    const std::string& name = loopCustomers[i];
    const std::string label = "Customer " + std::to_string(i) + " " + name;
    const std::string path = (std::filesystem::path(ModelItem::GetAssetBundlesPath()) / name).string();
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
      engine::Debug::LogError(label + " LOAD ERROR");
      continue;
    }
    engine::GameObject* instance = nullptr;
    for (engine::Object* asset : bundle->LoadAllAssets())
      if (auto* original = dynamic_cast<engine::GameObject*>(asset)) {
        instance = engine::Instantiate(original);
        break;
      }
    if (!instance || !instance->GetComponentInChildren<engine::Animator>(true))
      engine::Debug::LogError(label + " ANIMATOR INSTANCING ERROR");
    else if (!Nivo::Helpers::Helpers::FindInChildren(instance->transform(), &headNames))
      engine::Debug::LogError(label + " MISSING LOOKAT TRANSFORM ERROR");
    else
      engine::Debug::Log(label + " OK!");
    // The instance goes before its bundle, because Unload(true) also destroys the assets it uses.
    if (instance) engine::Object::DestroyImmediate(instance);
    bundle->Unload(true);
  }
}
