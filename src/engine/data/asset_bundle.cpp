/*
 * Opens zip archives as asset bundles, loads their entries on first request and hands out the
 * resulting objects by name and type. Each open bundle is owned by the World's asset pool, is
 * listed weakly in Loaded(), and is registered as an asset resolver and a scene source. A request
 * goes from Find through Matches to FromEntry, which looks among the objects already loaded with
 * Pick and calls LoadEntry only when that finds nothing. LoadEntry checks an entry's first bytes
 * before inflating the rest. Close undoes the registrations and drops the archive, so code that
 * reads the archive must first see that closed_ is false.
 */
#include "engine/data/asset_bundle.h"

#include <algorithm>
#include <limits>
#include <span>
#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/sprite.h"
#include "engine/data/texture2d.h"
#include "engine/data/zip_archive.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The list holds weak handles only, since the World's pool owns the bundles. A bundle destroyed
// elsewhere leaves a null handle behind, so callers run Prune before they dereference entries.
std::vector<Ref<AssetBundle>>& Loaded() {
  static std::vector<Ref<AssetBundle>> loaded;
  return loaded;
}

void Prune() {
  std::erase_if(Loaded(), [](const Ref<AssetBundle>& b) { return !b; });
}

// Folds ASCII letters only, independent of the locale. Other bytes, such as those of UTF-8
// letters, stay as they are and must match exactly.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Expects a path already lowered. "levels/one.scene.json" and "scenes/one.json" are scenes, while
// "data/scenes/one.json" is not, because the folder must be at the root of the archive.
bool IsSceneEntry(const std::string& lowerPath) {
  if (lowerPath.ends_with(".scene.json")) return true;
  return lowerPath.starts_with("scenes/") && lowerPath.ends_with(".json");
}

// The path without the extension (both parts of the compound ones).
std::string StemPath(const std::string& path) {
  // The folder keeps its trailing slash, so "Art/Hero.png" gives "Art/" + "Hero". Without a slash
  // the folder is empty and the bare name is returned.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return folder + AssetNameOf(path);
}

// Gives different spellings of one path the same key, so that "data/a.zip" and
// "data/../data/a.zip" count as one file. If the file system can't resolve the path, the key is
// only normalized as text.
std::string CanonicalKey(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  if (ec) canonical = fs::absolute(fs::path(path), ec).lexically_normal();
  return canonical.string();
}

}  // namespace

// ------------------------------------------------------------ loading

AssetBundle::AssetBundle(std::unique_ptr<ZipArchive> archive, std::string name, std::string key)
    : Object(std::move(name)), archive_(std::move(archive)), key_(std::move(key)) {
  // Lowered forms are computed once here, because every lookup compares against them. No later
  // step adds to entries_, so the indices from Matches and the Entry references held during nested
  // loads stay valid.
  for (const std::string& path : archive_->names()) {
    Entry e;
    e.path = path;
    e.lowerPath = Lower(path);
    e.lowerStemPath = Lower(StemPath(path));
    e.assetName = AssetNameOf(path);
    e.lowerName = Lower(e.assetName);
    e.kind = AssetKindOf(path);
    // The path decides that an entry is a scene, whatever kind its name gave. Scenes go into their
    // own list, which keeps them out of asset lookups and LoadAllAssets.
    if (IsSceneEntry(e.lowerPath)) {
      e.kind = AssetKind::Scene;
      scenes_.push_back(std::move(e));
    } else {
      entries_.push_back(std::move(e));
    }
  }
}

AssetBundle::~AssetBundle() = default;

// Bundle names must be unique without regard to case, since ResolveInBundle picks a bundle by its
// lowered name. On a clash the archive is closed along with the parameter and the caller gets
// null.
AssetBundle* AssetBundle::Open(std::unique_ptr<ZipArchive> archive, const std::string& name, const std::string& key) {
  Prune();
  const std::string lower = Lower(name);
  for (const Ref<AssetBundle>& b : Loaded())
    if (Lower(b->name()) == lower) {
      Debug::LogError("AssetBundle: can't load " + archive->name() + ": another bundle named '" + b->name() +
                      "' is already loaded");
      return nullptr;
    }
  std::unique_ptr<AssetBundle> bundle(new AssetBundle(std::move(archive), name, key));
  AssetBundle* raw = bundle.get();
  // Ownership passes to the World here; the raw pointer taken before the move is what gets
  // registered and returned.
  World::Get().AdoptAsset(std::move(bundle));
  AssetResolvers::Add(raw);
  SceneManager::AddSceneSource(raw);
  Loaded().emplace_back(raw);
  return raw;
}

// A file that is already open is reported as an error, yet the existing bundle is returned rather
// than null. The key is compared before the archive is opened, so a repeated load costs no second
// read. A different file with the same file name passes this check but is refused by Open.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  const std::string key = CanonicalKey(path);
  Prune();
  for (const Ref<AssetBundle>& b : Loaded())
    if (!b->key_.empty() && b->key_ == key) {
      Debug::LogError("AssetBundle.LoadFromFile: " + path + " is already loaded (bundle '" + b->name() + "')");
      return b.get();
    }
  std::unique_ptr<ZipArchive> archive = ZipArchive::OpenFile(path);
  if (!archive) return nullptr;
  return Open(std::move(archive), fs::path(path).filename().string(), key);
}

AssetBundle* AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name) {
  std::unique_ptr<ZipArchive> archive = ZipArchive::OpenMemory(std::move(bytes), name);
  if (!archive) return nullptr;
  // Without a key the bundle is skipped by the path comparison in LoadFromFile; only the name
  // check in Open applies to it.
  return Open(std::move(archive), name, {});
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  Prune();
  std::vector<AssetBundle*> out;
  for (const Ref<AssetBundle>& b : Loaded()) out.push_back(b.get());
  return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Walks a copy of the list, because Unload erases the bundle from Loaded() while the loop runs.
  for (AssetBundle* b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

// ------------------------------------------------------------- assets

std::string AssetBundle::Label(const Entry& entry) const { return name() + "/" + entry.path; }

// Returns indices into entries_, best match first: full path, then path without extension, then
// bare name. With entries "Art/Hero.png" (0) and "hero.txt" (1), "hero" matches the stem of 1
// first and the name of 0 afterwards, giving {1, 0}. The search of `out` keeps an entry that
// matches in several ways from being listed twice.
std::vector<std::size_t> AssetBundle::Matches(std::string_view name) const {
  const std::string lower = Lower(name);
  std::vector<std::size_t> out;
  auto add = [&](auto member) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].*member == lower && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  };
  add(&Entry::lowerPath);
  add(&Entry::lowerStemPath);
  add(&Entry::lowerName);
  return out;
}

bool AssetBundle::Contains(const std::string& name) const { return !closed_ && !Matches(name).empty(); }

// Chooses among the objects an entry has already produced and never loads. An accepted object
// named like the request or like the entry wins; otherwise the first accepted one is taken, so a
// single asset with an unrelated inner name is still found. Null handles, left by destroyed
// objects, are skipped.
Object* AssetBundle::Pick(const Entry& entry, std::string_view requested, const AssetQuery& query) const {
  const std::string wanted = Lower(AssetNameOf(requested));
  Object* first = nullptr;
  for (const Ref<Object>& ref : entry.loaded) {
    Object* o = ref.get();
    if (!o || !query.Accepts(o)) continue;
    const std::string lowerName = Lower(o->name());
    if (lowerName == wanted || lowerName == entry.lowerName) return o;
    if (!first) first = o;
  }
  if (first) return first;
  // A component of a prefab's root, for references typed by component.
  for (const Ref<Object>& ref : entry.loaded)
    if (auto* go = dynamic_cast<GameObject*>(ref.get()))
      for (const auto& c : go->components())
        if (query.Accepts(c.get())) return c.get();
  return nullptr;
}

namespace {

// The caller must make sure that four bytes exist from `at` on. The bytes 00 00 01 00 give 256
// here and 65536 in LittleEndian32.
std::uint32_t BigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t LittleEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

// Room for what a file holds beside its pixels or samples (chunks, tables).
constexpr std::uint64_t kHeaderSlack = std::uint64_t{1} << 20;
// Larger sides are refused from the header alone, before the pixels are inflated.
constexpr std::uint32_t kMaxImageSide = 16384;

// Checks an entry's first bytes against the kind its name gives, and finds
// the largest size its own header allows (*limit, or none when the header
// does not tell). False with the problem when the bytes are not of that kind.
bool CheckHeader(AssetKind kind, std::span<const std::uint8_t> head, std::uint64_t* limit, std::string* problem) {
  *limit = std::numeric_limits<std::uint64_t>::max();
  // Both sides are compared as unsigned bytes: where char is signed, 0x89 would be -119 in the
  // literal but 137 in the data, and the signature would never match.
  auto starts = [&](std::string_view magic) {
    return head.size() >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin(),
                                                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
  };
  // The limit is the raw pixels plus one byte per row, a tenth more, and the slack. A 100x50 PNG
  // at 8 bytes per pixel gives 40050 * 11 / 10 = 44055, plus 1048576, so 1092631 bytes. The
  // product is widened to 64 bits first, since the largest allowed image would overflow 32 bits
  // once multiplied by 11.
  auto imageLimit = [&](std::uint32_t w, std::uint32_t h, std::uint64_t bytesPerPixel) {
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
      *problem = "its header declares a " + std::to_string(w) + "x" + std::to_string(h) + " image";
      return false;
    }
    // At worst about the raw pixels (stored without compression) and the chunks around them.
    *limit = (std::uint64_t{w} * h * bytesPerPixel + h) * 11 / 10 + kHeaderSlack;
    return true;
  };
  switch (kind) {
    case AssetKind::Image:
      if (starts("\x89PNG\r\n\x1a\n")) {
        // The 8-byte signature is followed by a chunk length and the type IHDR at offset 12, then
        // width at 16 and height at 20, so 24 bytes are needed.
        if (head.size() < 24 || !std::equal(head.begin() + 12, head.begin() + 16, "IHDR")) {
          *problem = "its PNG header is cut short";
          return false;
        }
        return imageLimit(BigEndian32(head, 16), BigEndian32(head, 20), 8);  // up to 16-bit RGBA
      }
      if (starts("\xFF\xD8\xFF")) {
        // The frame header gives the size; it may sit beyond the bytes read.
        for (std::size_t i = 2; i + 9 < head.size();) {
          if (head[i] != 0xFF) break;
          const std::uint8_t marker = head[i + 1];
          const std::size_t length = (std::size_t{head[i + 2]} << 8) | head[i + 3];
          // C4, C8 and CC lie within the range of frame headers but mark other segments, so their
          // bytes must not be read as a size.
          if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const std::uint32_t h = (std::uint32_t{head[i + 5]} << 8) | head[i + 6];
            const std::uint32_t w = (std::uint32_t{head[i + 7]} << 8) | head[i + 8];
            return imageLimit(w, h, 4);
          }
          // A segment's length counts its own two bytes, so less than 2 is malformed. A segment at
          // 2 with length 16 puts the next marker at 20.
          if (length < 2) break;
          i += 2 + length;
        }
        // The size was not found in the prefix; the entry is accepted with no limit from its
        // header.
        return true;
      }
      *problem = "it is not a PNG or JPEG image";
      return false;
    case AssetKind::Model:
      if (starts("glTF")) {
        if (head.size() < 12) {
          *problem = "its glTF header is cut short";
          return false;
        }
        *limit = LittleEndian32(head, 8);  // the binary file's total length
        return true;
      }
      // A model that isn't binary may be glTF in its JSON form, so it shares the test below.
      // Unlike the other kinds, a blank model is refused.
      [[fallthrough]];
    case AssetKind::Json:
    case AssetKind::Material:
    case AssetKind::Scene: {
      // Skips a UTF-8 byte order mark, then white space, to reach the first meaningful character.
      std::size_t i = starts("\xEF\xBB\xBF") ? 3 : 0;
      while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
      if (i < head.size() && (head[i] == '{' || head[i] == '[')) return true;
      if (i == head.size() && kind != AssetKind::Model) return true;  // blank: the parser says so
      *problem = kind == AssetKind::Model ? "it is neither a binary glTF file nor JSON" : "it is not JSON";
      return false;
    }
    case AssetKind::Audio:
      // The RIFF size field leaves out the first 8 bytes of the file, hence the 8 added: a field
      // of 36 means a file of 44 bytes.
      if (starts("RIFF") && head.size() >= 12 && std::equal(head.begin() + 8, head.begin() + 12, "WAVE")) {
        *limit = std::uint64_t{LittleEndian32(head, 4)} + 8;
        return true;
      }
      *problem = "it is not a WAV file";
      return false;
    case AssetKind::Text:
      return true;
  }
  return true;
}

// The first bytes of an entry, escaped, for messages.
std::string FirstBytes(std::span<const std::uint8_t> head) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < head.size() && i < 8; ++i) {
    if (i) out += ' ';
    out += hex[head[i] >> 4];
    out += hex[head[i] & 15];
  }
  return out.empty() ? "nothing" : out;
}

}  // namespace

// Runs one load mode for an entry and appends what it yields to entry.loaded. The tried flag is
// set before anything can fail, and callers test it, so each mode runs at most once per entry,
// even after a failure or after the loaded objects have been destroyed.
void AssetBundle::LoadEntry(Entry& entry, AssetLoadMode mode) {
  (mode == AssetLoadMode::Natural ? entry.naturalTried : entry.textTried) = true;
  // The first bytes say whether the entry is what its name says and how
  // large its header lets it be; only then is the rest inflated.
  std::optional<std::vector<std::uint8_t>> bytes;
  // Text has no signature to check, and a load as text takes the bytes whatever the kind, so both
  // skip the header test and read the entry whole.
  if (mode == AssetLoadMode::Natural && entry.kind != AssetKind::Text) {
    std::optional<std::vector<std::uint8_t>> head = archive_->ReadPrefix(entry.path, 64 * 1024);
    if (!head) {
      entry.failed = true;
      return;
    }
    std::uint64_t limit = 0;
    std::string problem;
    if (!CheckHeader(entry.kind, *head, &limit, &problem)) {
      Debug::LogError("AssetBundle '" + name() + "': entry " + entry.path + ": " + problem + " (it starts with " +
                      FirstBytes(*head) + ")");
      entry.failed = true;
      return;
    }
    bytes = archive_->Read(entry.path, limit, "what its header allows");
  } else {
    bytes = archive_->Read(entry.path);
  }
  if (!bytes) {
    entry.failed = true;
    return;
  }
  AssetFile file{entry.assetName, Label(entry), name(), entry.kind, *bytes};
  // Loading a file may look up other assets and come back to this entry. The flag makes FromEntry
  // answer null then instead of starting a second load inside the first.
  entry.loading = true;
  AssetLoadResult result = LoadAssetFile(file, mode);
  entry.loading = false;
  if (result.failed) entry.failed = true;
  // Appends rather than replaces, since an entry can hold both its natural assets and the text
  // form of the same file.
  for (Object* o : result.assets) entry.loaded.emplace_back(o);
}

// Tries the cheapest source first: objects already loaded, then a load in the mode the query calls
// for, then a sprite made from an image's texture. Null means that this entry can't satisfy the
// query, and Find goes on to the next match.
Object* AssetBundle::FromEntry(Entry& entry, std::string_view requested, const AssetQuery& query) {
  if (Object* o = Pick(entry, requested, query)) return o;
  // A reference back into a file that is being loaded finds nothing.
  if (entry.loading || closed_) return nullptr;
  // A query for text alone on another kind, such as a JSON entry, loads only the raw text and
  // leaves the natural load untouched.
  if (QueryWantsOnlyText(query) && entry.kind != AssetKind::Text) {
    if (!entry.textTried) LoadEntry(entry, AssetLoadMode::AsText);
    return Pick(entry, requested, query);
  }
  if (!entry.naturalTried) {
    LoadEntry(entry, AssetLoadMode::Natural);
    if (Object* o = Pick(entry, requested, query)) return o;
  }
  // The sprite is made only when a query accepts one, and is then kept in entry.loaded so that
  // later requests get the same object.
  if (entry.kind == AssetKind::Image && QueryAcceptsSprite(query)) {
    for (const Ref<Object>& ref : entry.loaded)
      if (auto* texture = dynamic_cast<Texture2D*>(ref.get())) {
        if (Sprite* sprite = SpriteOfTexture(texture)) entry.loaded.emplace_back(sprite);
        // Returning at once matters: emplace_back may have reallocated the vector this loop is
        // walking.
        return Pick(entry, requested, query);
      }
  }
  return nullptr;
}

// Tries every matching entry in order, so a name shared by a texture and a text file still yields
// whichever fits the query. The rest gathers what is needed for one useful message; with `log`
// false the result is simply null.
Object* AssetBundle::Find(std::string_view name, const AssetQuery& query, bool log) {
  if (closed_) {
    if (log) Debug::LogError("AssetBundle '" + this->name() + "': can't load '" + std::string(name) + "': the bundle is unloaded");
    return nullptr;
  }
  const std::vector<std::size_t> matches = Matches(name);
  if (matches.empty()) {
    if (log) Debug::LogError("AssetBundle '" + this->name() + "': no asset named '" + std::string(name) + "'");
    return nullptr;
  }
  bool failedNow = false, failedBefore = false;
  std::string found;
  for (std::size_t index : matches) {
    Entry& entry = entries_[index];
    // Taken before the attempt, to tell a failure that happens now, and has been reported by the
    // load, from an earlier one that this request must mention itself.
    const bool wasFailed = entry.failed;
    if (Object* o = FromEntry(entry, name, query)) return o;
    if (entry.failed) (wasFailed ? failedBefore : failedNow) = true;
    // Remembers the type of the first live object among the matches, to tell the user what the
    // name does refer to.
    if (found.empty())
      for (const Ref<Object>& ref : entry.loaded)
        if (ref) {
          found = ref->TypeName();
          break;
        }
  }
  if (!log || failedNow) return nullptr;  // the loader has said what is wrong with the file
  if (failedBefore)
    Debug::LogError("AssetBundle '" + this->name() + "': '" + std::string(name) +
                    "' can't be loaded (its file failed to load before)");
  else
    Debug::LogError("AssetBundle '" + this->name() + "': '" + std::string(name) + "' is not a " + query.typeName +
                    (found.empty() ? "" : " (it is a " + found + ")"));
  return nullptr;
}

Object* AssetBundle::LoadAsset(const std::string& name, const AssetQuery& query) { return Find(name, query, true); }

std::vector<Object*> AssetBundle::LoadAssetWithSubAssets(const std::string& name) {
  std::vector<Object*> out;
  // Find does the loading and the error reporting; its result is only tested. The loop then takes
  // all live objects of the first match that has some, in the same order of preference.
  if (!Find(name, AssetQuery{}, true)) return out;
  for (std::size_t index : Matches(name)) {
    for (const Ref<Object>& ref : entries_[index].loaded)
      if (ref) out.push_back(ref.get());
    if (!out.empty()) break;
  }
  return out;
}

std::vector<Object*> AssetBundle::LoadAllAssets() {
  std::vector<Object*> out;
  if (closed_) return out;
  for (Entry& entry : entries_) {
    // A failed entry is passed over and the others still load. Text forms loaded earlier are
    // returned as well, since they share entry.loaded.
    if (!entry.naturalTried) LoadEntry(entry, AssetLoadMode::Natural);
    for (const Ref<Object>& ref : entry.loaded)
      if (ref) out.push_back(ref.get());
  }
  return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.path);
  return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> out;
  for (const Entry& e : scenes_) out.push_back(e.path);
  return out;
}

// ----------------------------------------------------------- unloading

void AssetBundle::Close() {
  // Set first, so that lookups arriving during the steps below are turned away before they reach
  // the archive.
  closed_ = true;
  AssetResolvers::Remove(this);
  SceneManager::RemoveSceneSource(this);
  std::erase_if(Loaded(), [this](const Ref<AssetBundle>& b) { return !b || b.get() == this; });
  // Drops the handles only; the objects live on. The entries themselves stay, so names and scene
  // paths can still be listed.
  for (Entry& e : entries_) e.loaded.clear();
  archive_.reset();
}

// With false, the loaded objects survive and the bundle merely forgets them. A second call does
// nothing. The bundle destroys itself at the end, so callers must not use it afterwards.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (closed_) return;
  if (unloadAllLoadedObjects) {
    // The handles are copied out first, so the list being walked is separate from the entries.
    // Each is tested again before use, because destroying one object may already have taken a
    // later one with it.
    std::vector<Ref<Object>> owned;
    for (const Entry& e : entries_) owned.insert(owned.end(), e.loaded.begin(), e.loaded.end());
    for (const Ref<Object>& ref : owned)
      if (ref) Object::DestroyImmediate(ref.get());
  }
  Close();
  Object::DestroyImmediate(this);
}

// Covers a bundle destroyed without Unload: it must still leave the resolvers, the scene sources
// and the loaded list. After Unload, closed_ is already true and this step is skipped.
void AssetBundle::DestroyNow() {
  if (!closed_) Close();
  Object::DestroyNow();
}

// --------------------------------------------- references and scenes

Object* AssetBundle::ResolveInBundle(std::string_view bundle, std::string_view name, const AssetQuery& query) {
  // Compares names without case, by the same rule that Open uses to keep them unique.
  if (closed_ || Lower(bundle) != Lower(this->name())) return nullptr;
  return Find(name, query, false);
}

// Gives a reference to an asset only if that reference would lead back to it. A reference holds
// the bundle and entry names but not the asset's own name, so of several objects of one type only
// one can be located. If entry "hero" holds textures "Body" and "Hero", "Hero" is located and
// "Body" gives false.
bool AssetBundle::Locate(const Object* asset, AssetLocation* out) const {
  if (!asset || closed_) return false;
  for (const Entry& e : entries_) {
    if (std::none_of(e.loaded.begin(), e.loaded.end(), [&](const Ref<Object>& r) { return r.get() == asset; }))
      continue;
    // The asset that a reference by the entry's name and the asset's type finds.
    const Object* named = nullptr;
    const Object* first = nullptr;
    for (const Ref<Object>& r : e.loaded) {
      const Object* o = r.get();
      if (!o || std::string_view(o->TypeName()) != asset->TypeName()) continue;
      if (!first) first = o;
      if (!named && Lower(o->name()) == e.lowerName) named = o;
    }
    // Falls back to the first object of the type when none carries the entry's name, which mirrors
    // the preference in Pick.
    if ((named ? named : first) != asset) return false;
    out->bundle = name();
    out->name = e.assetName;
    out->resource.clear();
    return true;
  }
  return false;
}

// Matches the bare name only, not the path. If two scenes share a name, the earlier one in the
// archive is found.
const AssetBundle::Entry* AssetBundle::FindScene(std::string_view name) const {
  const std::string lower = Lower(name);
  for (const Entry& e : scenes_)
    if (e.lowerName == lower) return &e;
  return nullptr;
}

bool AssetBundle::HasScene(std::string_view name) const { return !closed_ && FindScene(name) != nullptr; }

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadScene(std::string_view name) {
  const Entry* e = FindScene(name);
  // closed_ must be tested before the read below, since Close has released the archive.
  if (!e || closed_) {
    Debug::LogError("AssetBundle '" + this->name() + "': no scene named '" + std::string(name) + "'");
    return std::nullopt;
  }
  return archive_->Read(e->path);
}

// Builds a label for display and works for unknown scenes too, by using the requested name in
// place of the path.
std::string AssetBundle::ScenePath(std::string_view name) const {
  const Entry* e = FindScene(name);
  return this->name() + "/" + (e ? e->path : std::string(name));
}

}  // namespace engine
