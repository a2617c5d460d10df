// PlayerPrefs: the game's small store of settings and progress (int, float
// and string values by key). Values live in memory, loaded on first use from
// <persistent folder>/prefs.json; Save writes the whole store atomically and
// keeps the previous file as prefs.json.bak. A damaged file is logged, moved
// aside as prefs.json.corrupt-N and replaced by the backup. See docs/prefs.md.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  // Setting a key replaces its value and its type. Keys and strings must be
  // UTF-8; anything else is refused with a logged error.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);

  // A missing key, or a key that holds another type, reads as the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store to Application::persistentDataPath()/prefs.json (creating
  // the folder). False, with a logged error naming the folder, when it cannot;
  // the values in memory and the files already on disk are kept either way.
  // Nothing is written when nothing changed since the last load or save.
  static bool Save();

  // While one is alive, Save only notes that a save is due; the outermost
  // batch saves once when it ends. Writes that belong together (coins paid
  // and the level they were paid for) reach the disk in one file or not at all.
  class SaveBatch {
   public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
  };

  // Forgets the values in memory; the next call loads the file again (from
  // the persistent folder as it is then).
  static void Reload();
  static void ResetForTests();

  // The files, for tools and tests.
  static std::string FilePath();
  static std::string BackupPath();
};

}  // namespace engine
