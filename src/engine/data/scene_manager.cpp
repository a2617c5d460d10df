/*
 * Turns scene names into loaded scenes: a name is looked up among the registered sources and then
 * in the data folder, its text is read and parsed, and only a document that passes the scene check
 * goes on to change the world. An immediate load does this in one call. Asynchronous requests sit
 * in a queue, held by an object in the world's pool, and a hook on the world's input sampling
 * works through it from the front. Both ways end in Integrate, which unloads the old scenes for a
 * Single load, creates the new one, fills it and raises the events.
 */
#include "engine/data/scene_manager.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/atomic_file.h"
#include "engine/data/json_io.h"
#include "engine/data/scene_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// This is 256 MiB, 268,435,456 bytes. It bounds files read from the data folder; the bytes a scene
// source returns are not measured against it.
constexpr std::size_t kMaxSceneBytes = std::size_t{256} << 20;

// Holds plain pointers in order of registration, newest last. The list owns none of them: a source
// takes itself out in its destructor.
std::vector<SceneSource*>& Sources() {
  // Never destroyed: sources (bundles) may unregister while the process
  // tears down its statics, after this list would otherwise be gone.
  static auto* sources = new std::vector<SceneSource*>();
  return *sources;
}

// The name becomes part of a file path in FolderFile, so an empty name, a leading slash, a
// backslash or a ".." part is refused. "levels/shop" passes and "levels/../shop" does not; "a..b"
// passes, because only a whole part equal to ".." counts.
bool ValidName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  for (const auto& part : fs::path(std::string(name)))
    if (part == "..") return false;
  return true;
}

fs::path FolderFile(std::string_view name) {
  return fs::path(Application::streamingAssetsPath()) / "Scenes" / (std::string(name) + ".json");
}

// --- the build list ---

struct BuildList {
  std::string readFrom;  // the data folder it was read for
  bool read = false;
  std::vector<std::string> names;
};

// Reads the list once per data folder and again when the folder's path changes. The cache is
// marked as read before the file is opened, so a missing or broken list is remembered too and its
// error is not logged again at each query. Edits to list.json while the program runs are not
// picked up.
BuildList& List() {
  static BuildList list;
  const std::string folder = Application::streamingAssetsPath();
  if (list.read && list.readFrom == folder) return list;
  list = BuildList{folder, true, {}};
  fs::path file = fs::path(folder) / "Scenes" / "list.json";
  std::string bytes, error;
  ReadStatus status = ReadWholeFile(file.string(), std::size_t{1} << 20, &bytes, &error);
  // The list is optional, so its absence is not logged; the names stay empty and GetBuildIndex
  // gives -1 for each scene.
  if (status == ReadStatus::Missing) return list;
  if (status != ReadStatus::Ok) {
    Debug::LogError("SceneManager: can't read " + file.string() + (error.empty() ? "" : ": " + error));
    return list;
  }
  Json doc;
  if (!ParseJson(std::string_view(bytes), file.string(), &doc)) return list;
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    Debug::LogError(file.string() + ": the scene list must be {\"scenes\": [names]}");
    return list;
  }
  for (const Json& n : doc["scenes"]) {
    // Stopping here keeps the indices true to the file, as skipping an entry would shift the later
    // names down by one. From ["a", 5, "b"] only "a" is kept, at index 0.
    if (!n.is_string()) {
      Debug::LogError(file.string() + ": scene names must be strings; the list stops here");
      break;
    }
    list.names.push_back(n.get<std::string>());
  }
  return list;
}

// --- reading a scene file ---

struct SceneText {
  std::string name;
  std::string file;    // for messages
  std::string path;    // Scene::path
  std::string bundle;  // for bare asset names
  std::vector<std::uint8_t> bytes;
};

// Walks the list from its end, so when two sources hold the same scene name the one registered
// later is used.
SceneSource* FindSource(std::string_view name) {
  const auto& sources = Sources();
  for (auto it = sources.rbegin(); it != sources.rend(); ++it)
    if ((*it)->HasScene(name)) return *it;
  return nullptr;
}

bool Exists(std::string_view name) {
  if (!ValidName(name)) return false;
  if (FindSource(name)) return true;
  // With an error code the file test doesn't throw; a path that can't be examined counts as no
  // scene.
  std::error_code ec;
  return fs::is_regular_file(FolderFile(name), ec);
}

void LogMissing(std::string_view name) {
  if (!ValidName(name))
    Debug::LogError("SceneManager: '" + std::string(name) + "' is not a scene name");
  else
    Debug::LogError("SceneManager: no scene named '" + std::string(name) + "' (looked in " +
                    FolderFile(name).parent_path().string() + " and in " + std::to_string(Sources().size()) +
                    " scene sources)");
}

std::optional<SceneText> ReadSceneText(std::string_view name) {
  if (!ValidName(name)) {
    LogMissing(name);
    return std::nullopt;
  }
  SceneText text;
  text.name = std::string(name);
  if (SceneSource* source = FindSource(name)) {
    text.path = source->ScenePath(name);
    text.file = text.path;
    text.bundle = source->BundleName();
    std::optional<std::vector<std::uint8_t>> bytes = source->ReadScene(name);
    // The source that claims the name decides alone. When its read fails, the data folder is not
    // tried, so a file of the same name can't quietly take the scene's place.
    if (!bytes) return std::nullopt;
    text.bytes = std::move(*bytes);
    return text;
  }
  fs::path file = FolderFile(name);
  std::string bytes, error;
  ReadStatus status = ReadWholeFile(file.string(), kMaxSceneBytes, &bytes, &error);
  if (status == ReadStatus::Missing) {
    LogMissing(name);
    return std::nullopt;
  }
  if (status != ReadStatus::Ok) {
    Debug::LogError("SceneManager: can't read " + file.string() +
                    (status == ReadStatus::TooLarge ? ": the file is too large" : error.empty() ? "" : ": " + error));
    return std::nullopt;
  }
  text.file = file.string();
  text.path = "Scenes/" + std::string(name) + ".json";
  text.bytes.assign(bytes.begin(), bytes.end());
  return text;
}

struct ParsedScene {
  SceneText text;
  Json document;
};

std::optional<ParsedScene> Parse(SceneText text) {
  ParsedScene parsed{std::move(text), Json()};
  if (!ParseJson(parsed.text.bytes, parsed.text.file, &parsed.document)) return std::nullopt;
  if (!SceneFile::CheckScene(parsed.document, parsed.text.file)) return std::nullopt;
  // clear() alone would keep the capacity. A parsed scene may wait in the queue for many frames
  // until its activation is allowed, so the memory of the raw text is given up once the document
  // exists.
  parsed.text.bytes.clear();
  parsed.text.bytes.shrink_to_fit();
  return parsed;
}

// --- the per-world state: pending operations and the frame hook ---

struct Pending {
  AsyncOperationPtr op;
  bool isLoad = true;
  // load
  std::string name;
  LoadSceneMode mode = LoadSceneMode::Single;
  // Set once the read has been tried, whether or not it worked, so a request waiting for
  // activation doesn't read its file again in each frame. When this is set and parsed is empty,
  // the read or the parse failed.
  bool read = false;
  std::optional<ParsedScene> parsed;
  // unload
  Scene* scene = nullptr;
};

class SceneManagerState final : public Object {
 public:
  SceneManagerState() : Object("SceneManager") {}
  const char* TypeName() const override { return "SceneManagerState"; }
  std::deque<Pending> queue;
};

void Tick();

// The state lives in the world's pool, so a fresh world starts with none.
SceneManagerState& State() {
  static Ref<SceneManagerState> ref;
  if (!ref) {
    World& world = World::Get();
    SceneManagerState* state = world.CreateAsset<SceneManagerState>();
    ref = state;
    // Added in the same branch that creates the state, so a state gets one hook; a second one
    // would work through the queue twice in a frame.
    world.onSampleInput.Add([] { Tick(); }, state);
  }
  return *ref.get();
}

// The caller passes the active scene it read before its change. Nothing is raised when the change
// left the active scene as it was, for instance when another scene was unloaded.
void RaiseActiveChange(Scene* before) {
  Scene* now = World::Get().activeScene();
  if (now != before) SceneManager::activeSceneChanged.Raise(before, now);
}

// Unloads at once and completes a pending unload of the same scene.
void UnloadNow(Scene* scene) {
  World& world = World::Get();
  Scene* active = world.activeScene();
  world.UnloadScene(scene);
  RaiseActiveChange(active);
  SceneManager::sceneUnloaded.Raise(scene);
  auto& q = State().queue;
  for (auto it = q.begin(); it != q.end();) {
    if (!it->isLoad && it->scene == scene) {
      // Keeps the operation alive past the erase, which destroys the entry that held it.
      AsyncOperationPtr op = it->op;
      it = q.erase(it);
      op->Complete();
    } else {
      ++it;
    }
  }
}

Scene* Integrate(const ParsedScene& parsed, LoadSceneMode mode) {
  World& world = World::Get();
  Scene* before = world.activeScene();
  if (mode == LoadSceneMode::Single) {
    // A copy, so that unloading can't disturb the loop. isLoaded is asked for each scene in turn
    // because a listener called during one unload may have unloaded another.
    std::vector<Scene*> old = world.loadedScenes();
    for (Scene* s : old)
      if (s->isLoaded()) UnloadNow(s);
    // UnloadNow has already announced the changes that the unloads caused, so the comparison
    // starts afresh from here. Keeping the older value would report a move away from a scene that
    // is already gone.
    before = world.activeScene();
  }
  Scene* scene = world.CreateScene(parsed.text.name);
  scene->set_path(parsed.text.path);
  scene->set_buildIndex(SceneManager::GetBuildIndex(parsed.text.name));
  if (mode == LoadSceneMode::Single) world.SetActiveScene(scene);
  RaiseActiveChange(before);
  // Awake and OnEnable run inside this call, so the path, the build index and, for a Single load,
  // the active scene have to be set before it.
  SceneFile::LoadParsedIntoScene(parsed.document, parsed.text.file, scene, parsed.text.bundle);
  if (mode == LoadSceneMode::Single) Time::MarkLevelLoaded();
  // A callback during the load may have unloaded this scene again; then no sceneLoaded is raised
  // for it.
  if (scene->isLoaded()) SceneManager::sceneLoaded.Raise(scene, mode);
  return scene;
}

void Tick() {
  SceneManagerState& state = State();
  // Requests made while this runs wait for the next frame.
  std::size_t count = state.queue.size();
  // The queue can shrink during the loop, which is why it is tested for empty beside the count.
  // With a Single load of B followed by an unload of A, count is 2, but integrating B unloads A
  // and removes the second entry, so the loop ends after one round.
  for (std::size_t i = 0; i < count && !state.queue.empty(); ++i) {
    Pending& front = state.queue.front();
    if (front.isLoad) {
      if (!front.read) {
        front.read = true;
        if (std::optional<SceneText> text = ReadSceneText(front.name)) front.parsed = Parse(std::move(*text));
        front.op->SetProgress(0.9f);
      }
      if (!front.parsed) {
        // Nothing to load (logged): the operation ends with no scene.
        AsyncOperationPtr op = front.op;
        state.queue.pop_front();
        op->Complete();
        continue;
      }
      if (!front.op->allowSceneActivation) return;  // later requests wait behind it
      // Taken out of the queue before Integrate, because callbacks there may add requests or
      // unload scenes, and front would then refer to an entry that has moved or gone.
      Pending done = std::move(front);
      state.queue.pop_front();
      Integrate(*done.parsed, done.mode);
      done.op->Complete();
    } else {
      Pending done = std::move(front);
      state.queue.pop_front();
      // The scene may have been unloaded since the request. Then no event is raised, but the
      // operation still completes, so code waiting for it goes on.
      if (done.scene->isLoaded()) {
        World& world = World::Get();
        Scene* active = world.activeScene();
        world.UnloadScene(done.scene);
        RaiseActiveChange(active);
        SceneManager::sceneUnloaded.Raise(done.scene);
      }
      done.op->Complete();
    }
  }
}

}  // namespace

SceneSource::~SceneSource() { SceneManager::RemoveSceneSource(this); }

// Reading and parsing finish before Integrate touches the world, which is why a bad file leaves
// the loaded scenes alone. The call does not go through the queue, so it overtakes asynchronous
// loads requested earlier.
Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  std::optional<SceneText> text = ReadSceneText(name);
  if (!text) return nullptr;
  std::optional<ParsedScene> parsed = Parse(std::move(*text));
  if (!parsed) return nullptr;
  return Integrate(*parsed, mode);
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  std::string name = GetSceneNameByBuildIndex(buildIndex);
  if (name.empty()) {
    Debug::LogError("SceneManager: no scene with build index " + std::to_string(buildIndex));
    return nullptr;
  }
  return LoadScene(name, mode);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  // Only the scene's existence is checked here. A file that can't be read or parsed shows up
  // later, as an operation that completes with no scene loaded.
  if (!Exists(name)) {
    LogMissing(name);
    return nullptr;
  }
  Pending p;
  p.op = std::make_shared<AsyncOperation>();
  p.isLoad = true;
  p.name = std::string(name);
  p.mode = mode;
  // Copied first, since moving p into the queue leaves its own pointer empty.
  AsyncOperationPtr op = p.op;
  State().queue.push_back(std::move(p));
  return op;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  std::string name = GetSceneNameByBuildIndex(buildIndex);
  if (name.empty()) {
    Debug::LogError("SceneManager: no scene with build index " + std::to_string(buildIndex));
    return nullptr;
  }
  return LoadSceneAsync(name, mode);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) {
    Debug::LogError("SceneManager: can't unload '" + std::string(name) + "': no such scene is loaded");
    return nullptr;
  }
  return UnloadSceneAsync(scene);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!scene || !scene->isLoaded()) {
    Debug::LogError("SceneManager: can't unload a scene that is not loaded");
    return nullptr;
  }
  if (scene->isPersistent()) {
    Debug::LogError("SceneManager: the scene of objects kept across loads can't be unloaded");
    return nullptr;
  }
  SceneManagerState& state = State();
  for (const Pending& p : state.queue)
    if (!p.isLoad && p.scene == scene) return p.op;
  Pending p;
  p.op = std::make_shared<AsyncOperation>();
  p.isLoad = false;
  p.scene = scene;
  AsyncOperationPtr op = p.op;
  // Queued before the objects are switched off: a callback that asks to unload the same scene
  // again then finds this entry and gets the same operation.
  state.queue.push_back(std::move(p));
  // The objects stop at once: their callbacks end before the scene goes.
  for (GameObject* root : scene->GetRootGameObjects())
    if (!root->beingDestroyed() && root->activeSelf()) root->SetActive(false);
  return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) { return World::Get().GetSceneByName(name); }

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
  for (Scene* s : World::Get().loadedScenes())
    if (s->buildIndex() == buildIndex && buildIndex >= 0) return s;
  return nullptr;
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  World& world = World::Get();
  Scene* before = world.activeScene();
  if (!world.SetActiveScene(scene)) return false;
  RaiseActiveChange(before);
  return true;
}

int SceneManager::sceneCount() { return static_cast<int>(World::Get().loadedScenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
  const auto& scenes = World::Get().loadedScenes();
  if (index < 0 || index >= static_cast<int>(scenes.size())) {
    Debug::LogError("SceneManager: GetSceneAt(" + std::to_string(index) + ") is out of range");
    return nullptr;
  }
  return scenes[static_cast<std::size_t>(index)];
}

Scene* SceneManager::CreateScene(std::string name) {
  if (name.empty()) {
    Debug::LogError("SceneManager: a scene needs a name");
    return nullptr;
  }
  return World::Get().CreateScene(std::move(name));
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene* scene) {
  World::Get().MoveGameObjectToScene(go, scene);
}

bool SceneManager::SceneExists(std::string_view name) { return Exists(name); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(List().names.size()); }

// A name listed twice gives its first index.
int SceneManager::GetBuildIndex(std::string_view name) {
  const auto& names = List().names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
  const auto& names = List().names;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) return {};
  return names[static_cast<std::size_t>(buildIndex)];
}

// Adding a source that is already listed leaves it at its old place, so it does not become the
// newest for lookups.
void SceneManager::AddSceneSource(SceneSource* source) {
  if (!source) return;
  auto& sources = Sources();
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

// Does nothing for a source that is not listed, so one removed by hand can still be destroyed
// later, when its destructor calls this again.
void SceneManager::RemoveSceneSource(SceneSource* source) {
  auto& sources = Sources();
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

}  // namespace engine
