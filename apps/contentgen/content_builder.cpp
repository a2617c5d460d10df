/*
 * Gathers the content sources into one in-memory map of output paths, then brings a folder on disk
 * into line with that map. CollectContent runs a collector for scenes, plain folders and bundles;
 * each puts its results into the shared ContentFiles through Add, which refuses a path made twice.
 * Errors are mostly logged and remembered in an `ok` flag while the work goes on, so one run can
 * report many problems. WriteContent should get the map of a successful CollectContent only,
 * because it deletes files in the owned folders that the map lacks.
 */
#include "content_builder.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/data/atomic_file.h"
#include "engine/data/json_io.h"
#include "engine/data/scene_file.h"
#include "engine/data/zip_archive.h"
#include "generators.h"

namespace contentgen {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// 256 << 20 is 268435456 bytes. The same limit goes to reads of sources and of output files
// already on disk.
constexpr std::size_t kMaxSourceBytes = std::size_t{256} << 20;
// The folders of the data folder that the build owns (stale files there are removed).
const char* const kOwnedFolders[] = {"AssetBundles", "Resources", "Scenes"};

// The constant false lets callers log and fail in one expression, as in `return Error(..)` or `ok
// = Error(..)`.
bool Error(const std::string& text) {
  engine::Debug::LogError("contentgen: " + text);
  return false;
}

bool ReadFile(const fs::path& file, std::vector<std::uint8_t>* out) {
  std::string bytes, error;
  const engine::ReadStatus status = engine::ReadWholeFile(file.string(), kMaxSourceBytes, &bytes, &error);
  if (status != engine::ReadStatus::Ok)
    return Error("can't read " + file.string() + (error.empty() ? "" : ": " + error));
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// Tests each part of the path, so a file inside a hidden folder is skipped too: both
// ".cache/a.json" and "main.json~" are ignored. The empty test comes first because front() and
// back() need a character.
bool Ignored(const fs::path& relative) {
  for (const fs::path& part : relative) {
    const std::string s = part.string();
    if (s.empty() || s.front() == '.' || s.back() == '~') return true;
  }
  return false;
}

// The files below `dir` as paths relative to it ('/' separated), sorted.
std::vector<std::string> ListFiles(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`, which the loop condition tests: an entry whose type can't be read is
    // skipped without ending the walk.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const fs::path relative = it->path().lexically_relative(dir);
    if (!Ignored(relative)) out.push_back(relative.generic_string());
  }
  // Directory iteration has no defined order; sorting keeps the processing and log order the same
  // on each machine.
  std::sort(out.begin(), out.end());
  return out;
}

bool IsJson(const std::string& path) { return path.size() >= 5 && path.ends_with(".json"); }

// The first source keeps the path and the second is reported. For example lockit/a.txt and
// resources/lockit/a.txt both map to Resources/lockit/a.txt.
bool Add(ContentFiles* out, const std::string& path, std::vector<std::uint8_t> bytes) {
  if (!out->emplace(path, std::move(bytes)).second) return Error("two sources make " + path);
  return true;
}

// A JSON source must at least be JSON: a broken file stops the build here
// rather than at run time.
bool CheckJson(const std::vector<std::uint8_t>& bytes, const std::string& label, Json* doc = nullptr) {
  Json parsed;
  if (!engine::ParseJson(bytes, label, &parsed)) return false;
  if (doc) *doc = std::move(parsed);
  return true;
}

bool CollectScenes(const fs::path& dir, ContentFiles* out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;
  bool ok = true;
  std::set<std::string> scenes;
  std::vector<std::uint8_t> list;
  for (const std::string& file : ListFiles(dir)) {
    const fs::path source = dir / file;
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(source, &bytes)) {
      ok = false;
      continue;
    }
    if (file.find('/') != std::string::npos || !IsJson(file)) {
      ok = Error(source.string() + ": the scenes folder holds only <name>.json scene files and list.json");
      continue;
    }
    Json doc;
    if (!CheckJson(bytes, source.string(), &doc)) {
      ok = false;
      continue;
    }
    if (file == "list.json") {
      // Held back until the loop is over, since its names are checked against the full set of
      // scenes and it sorts before a file such as main.json.
      list = bytes;
      continue;
    }
    if (!engine::SceneFile::CheckScene(doc, source.string())) {
      ok = false;
      continue;
    }
    // Dropping the five characters of ".json" turns "main.json" into "main", the form list.json
    // uses. Only scenes that passed the checks get here, so a listed scene that is broken is
    // reported again below.
    scenes.insert(file.substr(0, file.size() - 5));
    // Add stands before `&& ok`; the other way round, one earlier error would stop later files
    // from being added.
    ok = Add(out, "Scenes/" + file, std::move(bytes)) && ok;
  }
  if (!list.empty()) {
    Json doc;
    // These bytes parsed once in the loop already, so the result isn't tested again; the shape of
    // the document is checked next.
    CheckJson(list, (dir / "list.json").string(), &doc);
    const Json* names = doc.is_object() && doc.contains("scenes") ? &doc["scenes"] : nullptr;
    if (!names || !names->is_array()) return Error((dir / "list.json").string() + ": expected {\"scenes\": [names]}");
    // Each listed name must be a known scene, but a scene missing from the list is no error. The
    // type test comes first because get<std::string>() throws on other types.
    for (const Json& n : *names)
      if (!n.is_string() || !scenes.count(n.get<std::string>()))
        ok = Error((dir / "list.json").string() + ": " + n.dump() + " is not a scene of " + dir.string());
    ok = Add(out, "Scenes/list.json", std::move(list)) && ok;
  }
  return ok;
}

// `target` is put straight in front of the relative path, so it must end in '/'. Subfolders are
// kept, and files other than JSON pass through unchecked.
bool CollectFolder(const fs::path& dir, const std::string& target, ContentFiles* out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;
  bool ok = true;
  for (const std::string& file : ListFiles(dir)) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(dir / file, &bytes)) {
      ok = false;
      continue;
    }
    if (IsJson(file) && !CheckJson(bytes, (dir / file).string())) {
      ok = false;
      continue;
    }
    ok = Add(out, target + file, std::move(bytes)) && ok;
  }
  return ok;
}

// The name becomes a file name under AssetBundles/android/. Upper case is refused, so "Kitchen"
// fails and "kitchen" passes.
bool ValidBundleName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// Accepts relative '/' paths without "." or ".." parts: "ui/icon.png" passes, while "/ui", "ui/"
// and "ui/../icon.png" don't.
bool ValidEntryPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos) return false;
  for (const fs::path& part : fs::path(path))
    if (part == ".." || part == ".") return false;
  return true;
}

// Collects the source files first, then runs the manifest's generators into the same entry map,
// and packs the result only if nothing failed.
bool CollectBundle(const fs::path& dir, const std::string& name, ContentFiles* out) {
  if (!ValidBundleName(name))
    return Error(dir.string() + ": a bundle name is lower case letters, digits, '_', '-' and '.'");
  bool ok = true;
  std::map<std::string, std::vector<std::uint8_t>> entries;
  Json manifest = Json::object();
  for (const std::string& file : ListFiles(dir)) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(dir / file, &bytes)) {
      ok = false;
      continue;
    }
    if (file == "bundle.json") {
      // A parse failure leaves the manifest as the empty object, so the checks below still run;
      // `ok` then stops the build before packing.
      if (!CheckJson(bytes, (dir / file).string(), &manifest)) ok = false;
      continue;
    }
    if (IsJson(file) && !CheckJson(bytes, (dir / file).string())) {
      ok = false;
      continue;
    }
    entries.emplace(file, std::move(bytes));
  }
  const std::string manifestName = (dir / "bundle.json").string();
  if (!manifest.is_object()) return Error(manifestName + ": expected an object {\"generate\": [..], \"first\": [..]}");
  std::vector<std::string> first;
  for (const auto& [key, value] : manifest.items()) {
    // JSON has no comments, so keys that begin with "//" serve as notes.
    if (key.starts_with("//")) continue;
    if (key == "generate") {
      if (!value.is_array()) {
        ok = Error(manifestName + ": \"generate\" must be a list");
        continue;
      }
      for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& spec = value[i];
        const std::string where = manifestName + ": generate[" + std::to_string(i) + "]";
        if (!spec.is_object() || !spec.contains("entry") || !spec["entry"].is_string() ||
            !ValidEntryPath(spec["entry"].get<std::string>())) {
          ok = Error(where + ": expected {\"entry\": <path in the bundle>, \"generator\": <name>, ...}");
          continue;
        }
        const std::string entry = spec["entry"].get<std::string>();
        std::vector<std::uint8_t> bytes;
        if (!Generate(spec, where + " (" + entry + ")", &bytes)) {
          ok = false;
          continue;
        }
        // emplace never overwrites: a source file or an earlier generated entry keeps the path and
        // the later spec is an error.
        if (!entries.emplace(entry, std::move(bytes)).second)
          ok = Error(where + ": the bundle already has an entry " + entry);
      }
    } else if (key == "first") {
      if (!value.is_array()) {
        ok = Error(manifestName + ": \"first\" must be a list of entry paths");
        continue;
      }
      for (const Json& e : value) {
        // The find rejects repeats, which would otherwise put the same entry into the archive
        // twice.
        if (!e.is_string() || !entries.count(e.get<std::string>()) ||
            std::find(first.begin(), first.end(), e.get<std::string>()) != first.end()) {
          ok = Error(manifestName + ": \"first\": " + e.dump() + " is not an entry of the bundle (or is listed twice)");
          continue;
        }
        first.push_back(e.get<std::string>());
      }
    } else {
      ok = Error(manifestName + ": unknown key '" + key + "' (expected generate, first)");
    }
  }
  if (!ok) return false;
  if (entries.empty()) return Error(dir.string() + ": the bundle has no entries");
  engine::ZipEntries zip;
  // Listed entries lead in their listed order and the rest follow in path order. With a, b and z
  // and "first": ["z"], the archive holds z, a, b. Since `first` was checked against `entries`,
  // operator[] finds an existing entry here.
  for (const std::string& e : first) zip.emplace_back(e, entries[e]);
  for (auto& [path, bytes] : entries)
    if (std::find(first.begin(), first.end(), path) == first.end()) zip.emplace_back(path, std::move(bytes));
  std::optional<std::vector<std::uint8_t>> archive = engine::BuildZip(zip);
  if (!archive) return Error(dir.string() + ": the bundle can't be packed");
  return Add(out, "AssetBundles/android/" + name, std::move(*archive));
}

bool CollectBundles(const fs::path& dir, ContentFiles* out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;
  std::vector<fs::path> bundles;
  // Only direct subfolders become bundles; loose files beside them are passed over.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dirEc;
    if (it->is_directory(dirEc) && !Ignored(it->path().filename())) bundles.push_back(it->path());
  }
  std::sort(bundles.begin(), bundles.end());
  bool ok = true;
  for (const fs::path& b : bundles) ok = CollectBundle(b, b.filename().string(), out) && ok;
  return ok;
}

}  // namespace

bool CollectContent(const std::string& contentDir, ContentFiles* out) {
  const fs::path root(contentDir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Error("the content folder " + contentDir + " does not exist");
  // Each collector runs even after an earlier one failed, because the call comes before `&& ok`.
  bool ok = CollectScenes(root / "scenes", out);
  ok = CollectFolder(root / "lockit", "Resources/lockit/", out) && ok;
  ok = CollectFolder(root / "resources", "Resources/", out) && ok;
  ok = CollectBundles(root / "bundles", out) && ok;
  return ok;
}

bool WriteContent(const std::string& outDir, const ContentFiles& files, WriteReport* report) {
  const fs::path root(outDir);
  std::error_code ec;
  bool ok = true;
  for (const auto& [path, bytes] : files) {
    const fs::path target = root / path;
    std::string existing, error;
    // The size test must come before std::equal, which reads as many bytes of `existing` as
    // `bytes` holds. The cast matters where char is signed: byte 0xFF would read as -1 and never
    // equal 255.
    if (engine::ReadWholeFile(target.string(), kMaxSourceBytes, &existing, &error) == engine::ReadStatus::Ok &&
        existing.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), existing.begin(),
                                                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
      ++report->unchanged;
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!engine::ReplaceFileAtomically(target.string(), view, "", nullptr, &error)) {
      ok = Error("can't write " + target.string() + ": " + error);
      continue;
    }
    // Readable by everyone, as an installed game's data is.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    ec);
    ++report->written;
  }
  // Files of earlier builds that this one no longer makes.
  for (const char* folder : kOwnedFolders) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir, ec)) continue;
    // Paths are gathered first and removed after the walk, since changing a directory while
    // iterating it leaves open what the iterator sees.
    std::vector<fs::path> stale, folders;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entryEc;
      if (it->is_directory(entryEc)) {
        folders.push_back(it->path());
        continue;
      }
      // Relative to the output root, not to `dir`, to match map keys such as "Scenes/main.json".
      const std::string relative = it->path().lexically_relative(root).generic_string();
      // A file whose write failed above is still in the map, so its older copy isn't taken for
      // stale.
      if (!files.count(relative)) stale.push_back(it->path());
    }
    for (const fs::path& p : stale)
      if (fs::remove(p, ec)) ++report->removed;
    // Deepest first, so that emptied parents go too.
    folders.push_back(dir);
    // A folder's path sorts before those of its children, so descending order visits Scenes/a/b,
    // then Scenes/a, then Scenes.
    std::sort(folders.rbegin(), folders.rend());
    for (const fs::path& p : folders)
      if (fs::is_empty(p, ec)) fs::remove(p, ec);
  }
  return ok;
}

}  // namespace contentgen
