// Application: the game's folders (read-only data, persistent saves, cache),
// what the device reports (language, install mode, build flavour, version)
// and the flags the frame loop reads and sets (quit, focus, frame rate).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The device language. The value names are stable: text tables and settings
// refer to them by name (see SystemLanguageName).
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Hindi,
  Unknown,
};

// "ChineseSimplified" for SystemLanguage::ChineseSimplified, and so on.
const char* SystemLanguageName(SystemLanguage language);
// The language of a value name, ignoring ASCII case; Unknown for any other text.
SystemLanguage ParseSystemLanguage(std::string_view name);
// As ParseSystemLanguage, but tells an unknown name apart: false leaves *out alone.
bool TryParseSystemLanguage(std::string_view name, SystemLanguage* out);
// The language of a POSIX locale name such as "zh_CN.UTF-8", "pt_BR", "de" or
// "sr_RS@latin". "C", "POSIX" and "" are English; an unlisted language is Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

enum class ApplicationInstallMode { Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor };

const char* ApplicationInstallModeName(ApplicationInstallMode mode);
// Reads a value name, ignoring ASCII case; false (and *out untouched) otherwise.
bool TryParseApplicationInstallMode(std::string_view name, ApplicationInstallMode* out);

class Application {
 public:
  // Folders. A setter given an empty path goes back to the default.
  //
  // Read-only data (bundles, resources): the folder "data" beside the build's
  // apps/ folder, found from the executable (<exe dir>/../../data for
  // apps/craft/craft); when that folder does not exist, ./data.
  static std::string streamingAssetsPath();
  static void set_streamingAssetsPath(std::string path);
  // Saves, preferences, photos, the analytics log: $CRAFT_PERSISTENT_DIR,
  // else $XDG_DATA_HOME/craft, else $HOME/.local/share/craft.
  static std::string persistentDataPath();
  static void set_persistentDataPath(std::string path);
  // Throw-away files: $CRAFT_CACHE_DIR, else $XDG_CACHE_HOME/craft, else
  // $HOME/.cache/craft, else <system temp folder>/craft.
  static std::string temporaryCachePath();
  static void set_temporaryCachePath(std::string path);

  // Build flavour.
  static bool isEditor() { return false; }
  static bool isPlaying() { return true; }
  static bool isDebugBuild();
  static std::string version();

  // How the game was installed: the setter, else $CRAFT_INSTALL_MODE (a value
  // name such as "Store"), else DeveloperBuild.
  static ApplicationInstallMode installMode();
  static void set_installMode(ApplicationInstallMode mode);

  // The device language: the setter, else the first non-empty of $LC_ALL,
  // $LC_MESSAGES and $LANG read as a locale name, else English.
  static SystemLanguage systemLanguage();
  static void set_systemLanguage(SystemLanguage language);

  // Frames per second the loop aims for; -1 (the default) means as fast as
  // the platform's default pacing allows.
  static int targetFrameRate();
  static void set_targetFrameRate(int fps);

  // Asks the frame loop to stop after the current frame. The loop reads
  // quitRequested() and sets isQuitting while it shuts down.
  static void Quit(int exitCode = 0);
  static bool quitRequested();
  static int quitExitCode();
  static bool isQuitting();
  static void set_isQuitting(bool quitting);

  // Whether the game window has the input focus (true without a window).
  static bool isFocused();
  static void set_isFocused(bool focused);

  // Opens a web address with the platform: logged, and handed to the URL
  // opener (the desktop's, in a window) only when it is an http or https
  // address; anything else is refused with a warning.
  static void OpenURL(std::string_view url);
  // What opens an address; false when it could not. None: addresses are only logged.
  static void set_urlOpener(std::function<bool(const std::string& url)> opener);

  // Restores every value above to its default (tests start from a clean state).
  static void ResetForTests();
};

}  // namespace engine
