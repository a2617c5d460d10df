/*
 * Keeps one process-wide map of typed values and moves it between memory and disk. Getters and
 * setters reach the map through Loaded, which runs Load on first use; Load takes the main file or,
 * failing that, the backup. Setters mark the state dirty only on a real change. Save compares the
 * file now on disk with the identity remembered from the last load or save, and from that decides
 * whether to write at all and whether the old file may become the backup.
 */
#include "engine/data/player_prefs.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/data/atomic_file.h"
#include "engine/data/prefs_format.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "prefs.json";
constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kCorruptTag = ".corrupt";

struct PrefsState {
  bool loaded = false;
  PrefMap values;
  // Tracks changes made through the API only. Values taken from the backup leave it false, yet
  // Save still writes them, because onDisk is then empty.
  bool dirty = false;
  // The prefs.json that holds exactly `values` (loaded or written by us), so
  // that Save can keep it as the backup without reading it again.
  std::optional<FileIdentity> onDisk;
  // Compared along with the identity, since the persistent folder may differ from one call to the
  // next.
  std::string onDiskPath;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// Worked out afresh on each call, so it follows a change of the persistent folder.
std::string MainPath() { return (fs::path(Application::persistentDataPath()) / kFileName).string(); }
std::string BackupOf(const std::string& main) { return main + kBackupSuffix; }

// Bad means the file was refused for its content, size or kind; Unreadable means the read itself
// failed, which says nothing about the content. Load therefore moves a Bad main file aside but
// leaves an Unreadable one in place.
enum class FileState { Good, Missing, Bad, Unreadable };

struct FileCheck {
  FileState state = FileState::Missing;
  PrefMap values;
  std::string problem;
  FileIdentity identity;
};

// Classifies a file without changing it or logging. `values` is useful only for Good, and
// `problem` is set for Bad and Unreadable.
FileCheck CheckFile(const std::string& path) {
  FileCheck check;
  std::string bytes, error;
  switch (ReadWholeFile(path, kMaxPrefsFileBytes, &bytes, &error, &check.identity)) {
    case ReadStatus::Missing:
      check.state = FileState::Missing;
      return check;
    case ReadStatus::TooLarge:
    case ReadStatus::NotRegular:
      check.state = FileState::Bad;
      check.problem = error;
      return check;
    case ReadStatus::Failed:
      check.state = FileState::Unreadable;
      check.problem = error;
      return check;
    case ReadStatus::Ok:
      break;
  }
  check.state = ParsePrefs(bytes, &check.values, &check.problem) ? FileState::Good : FileState::Bad;
  return check;
}

// Moves a damaged file out of the way (never deleting it) and says so in one
// error line. `then` ends the line with what happens next.
bool SetAside(const std::string& path, const std::string& problem, const std::string& then) {
  std::string aside, error;
  const bool moved = MoveFileAside(path, kCorruptTag, &aside, &error);
  if (moved) {
    Debug::LogError("PlayerPrefs: '" + path + "' is damaged: " + problem + "; moved it to '" + aside + "'" + then);
  } else {
    Debug::LogError("PlayerPrefs: '" + path + "' is damaged: " + problem + "; it could not be moved aside (" +
                    error + ")" + then);
  }
  return moved;
}

// Takes the backup's values after the main file turned out missing or damaged.
void UseBackup(PrefsState& s, const std::string& main, FileCheck check, bool mainWasDamaged) {
  const std::string backup = BackupOf(main);
  // No branch sets onDisk, even when the backup is good: the values did not come from the main
  // file, so the next Save must write one.
  switch (check.state) {
    case FileState::Good:
      // For a main file that was damaged or unreadable, the caller has already logged a line
      // naming the backup.
      if (!mainWasDamaged)
        Debug::LogWarning("PlayerPrefs: '" + main + "' is missing; using the values of the backup '" + backup + "'");
      s.values = std::move(check.values);
      return;
    case FileState::Missing:
      return;
    case FileState::Bad:
      SetAside(backup, check.problem, "; starting with no stored values");
      return;
    case FileState::Unreadable:
      Debug::LogError("PlayerPrefs: cannot read the backup '" + backup + "': " + check.problem +
                      "; starting with no stored values");
      return;
  }
}

void Load(PrefsState& s) {
  s.values.clear();
  s.onDisk.reset();
  s.dirty = false;
  const std::string main = MainPath();
  const std::string backup = BackupOf(main);
  RemoveStaleTemporaries(main, backup);

  FileCheck check = CheckFile(main);
  switch (check.state) {
    case FileState::Good:
      s.values = std::move(check.values);
      // Recording the identity lets a later Save see that the file is unchanged and skip the
      // write.
      s.onDisk = check.identity;
      s.onDiskPath = main;
      return;
    case FileState::Missing:
      UseBackup(s, main, CheckFile(backup), false);
      return;
    case FileState::Bad: {
      // The backup is checked before the main file is moved, so that the single error line can say
      // what happens next. If the backup is itself bad or unreadable, the ending stays empty and
      // UseBackup logs that separately.
      FileCheck backupCheck = CheckFile(backup);
      const bool backupGood = backupCheck.state == FileState::Good;
      SetAside(main, check.problem,
               backupGood                                     ? "; using the backup '" + backup + "'"
               : backupCheck.state == FileState::Missing ? std::string("; there is no backup, so the store starts empty")
                                                              : std::string());
      UseBackup(s, main, std::move(backupCheck), true);
      return;
    }
    case FileState::Unreadable: {
      FileCheck backupCheck = CheckFile(backup);
      const bool backupGood = backupCheck.state == FileState::Good;
      Debug::LogError("PlayerPrefs: cannot read '" + main + "': " + check.problem +
                      (backupGood ? "; using the backup '" + backup + "'" : std::string()));
      // Passing true here only suppresses the warning that the main file is missing; the file
      // stays where it is.
      UseBackup(s, main, std::move(backupCheck), true);
      return;
    }
  }
}

PrefsState& Loaded() {
  PrefsState& s = State();
  if (!s.loaded) {
    // Set before Load runs, so a call that came back in during loading would not start a second
    // load. A load that found nothing usable is not retried until Reload.
    s.loaded = true;
    Load(s);
  }
  return s;
}

bool CheckText(std::string_view what, std::string_view key, std::string_view text) {
  if (IsValidUtf8(text)) return true;
  // Logs the key's length and not its text, because the key may be the very thing that is not
  // UTF-8.
  Debug::LogError("PlayerPrefs: the " + std::string(what) + " for a key of " + std::to_string(key.size()) +
                  " bytes is not UTF-8; nothing was stored");
  return false;
}

// Floats compare by bits, so that 0 and -0 differ and NaN equals NaN.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  // The type counts as part of the value: float 1 over int 1 is a change. Past this line both hold
  // the same alternative, so std::get below cannot throw.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

// Storing an equal value leaves `dirty` alone, so setting the same thing repeatedly does not cause
// a write.
void Put(std::string_view key, PrefValue value) {
  PrefsState& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(value));
    s.dirty = true;
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
    s.dirty = true;
  }
}

// Gives null both for a missing key and for a key of another type. The pointer refers into the map
// and must not be kept across a change to it; the getters copy at once.
template <typename T>
const T* Find(std::string_view key) {
  PrefsState& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (CheckText("key", key, key)) Put(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (CheckText("key", key, key)) Put(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  // Both texts are checked before Put, so a bad value leaves the old entry untouched.
  if (CheckText("key", key, key) && CheckText("string value", key, value)) Put(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

// Ignores the type, so it can be true for a key on which GetInt still returns its default.
bool PlayerPrefs::HasKey(std::string_view key) {
  PrefsState& s = Loaded();
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  PrefsState& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
  PrefsState& s = Loaded();
  if (s.values.empty()) return;
  s.values.clear();
  s.dirty = true;
}

namespace {
// Counts the live batches, which may nest; g_batchedSave remembers that Save was called during any
// of them.
int g_batchDepth = 0;
bool g_batchedSave = false;
}  // namespace

PlayerPrefs::SaveBatch::SaveBatch() { ++g_batchDepth; }

PlayerPrefs::SaveBatch::~SaveBatch() {
  // With two nested batches the inner one takes the depth from 2 to 1 and returns; the outer one
  // reaches 0 and saves, provided a Save was asked for.
  if (--g_batchDepth > 0 || !g_batchedSave) return;
  g_batchedSave = false;
  Save();
}

bool PlayerPrefs::Save() {
  // Here true means only that the save was noted; a later failure shows up in the log.
  if (g_batchDepth > 0) {
    g_batchedSave = true;
    return true;
  }
  PrefsState& s = Loaded();
  const std::string folder = Application::persistentDataPath();
  const std::string main = MainPath();
  const std::string backup = BackupOf(main);

  // What is on disk now: ours (unchanged since we loaded or wrote it), absent,
  // or something else, which is checked before anything replaces it.
  FileIdentity current;
  const bool exists = StatFile(main, &current);
  // A file that was replaced, edited or removed since we last touched it fails this test, so Save
  // goes on even when nothing in memory changed.
  const bool ours = exists && s.onDisk && s.onDiskPath == main && *s.onDisk == current;
  if (ours && !s.dirty) return true;

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    Debug::LogError("PlayerPrefs: cannot save to the folder '" + folder + "': " +
                    (ec ? ec.message() : std::string("it is not a folder")));
    return false;
  }

  const std::string text = SerializePrefs(s.values);
  // The same limit applies when reading, so a larger file would be refused at the next load.
  if (text.size() > kMaxPrefsFileBytes) {
    Debug::LogError("PlayerPrefs: cannot save to the folder '" + folder + "': the store takes " +
                    std::to_string(text.size()) + " bytes, more than the limit of " +
                    std::to_string(kMaxPrefsFileBytes));
    return false;
  }

  // True only when the main file is known to parse, so that a damaged file is never offered as the
  // backup.
  bool keepBackup = ours;
  if (exists && !ours) {
    FileCheck check = CheckFile(main);
    // A valid file written by someone else becomes the backup; its values are not merged into
    // ours.
    if (check.state == FileState::Good) {
      keepBackup = true;
    } else if (check.state != FileState::Missing) {
      const std::string problem =
          check.state == FileState::Unreadable ? "it cannot be read (" + check.problem + ")" : check.problem;
      // If the file cannot be moved away, Save gives up and leaves it in place.
      if (!SetAside(main, problem, " before saving")) {
        Debug::LogError("PlayerPrefs: cannot save to the folder '" + folder + "' without replacing '" + main + "'");
        return false;
      }
    }
  }

  FileIdentity written;
  std::string error;
  if (!ReplaceFileAtomically(main, text, keepBackup ? backup : std::string(), &written, &error)) {
    Debug::LogError("PlayerPrefs: cannot save to the folder '" + folder + "': " + error);
    return false;
  }
  // Updated only after the write succeeded; after a failure `dirty` keeps its value, so a later
  // Save tries again.
  s.onDisk = written;
  s.onDiskPath = main;
  s.dirty = false;
  return true;
}

// Uses State and not Loaded, so nothing is read just to be thrown away. Unsaved changes are lost.
void PlayerPrefs::Reload() {
  PrefsState& s = State();
  s = PrefsState{};
}

void PlayerPrefs::ResetForTests() { State() = PrefsState{}; }

std::string PlayerPrefs::FilePath() { return MainPath(); }
std::string PlayerPrefs::BackupPath() { return BackupOf(MainPath()); }

}  // namespace engine
