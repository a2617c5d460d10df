/*
 * Answers questions about the running program: its data folders, build and install kind, system
 * language, and quit or focus state. What can be set sits in one AppState reached through State();
 * where a default has to be worked out, the getter returns the set value if there is one and
 * otherwise looks at environment variables, the executable's location or the home folder. The
 * parsing helpers turn locale strings and enum names into values, and installMode and
 * systemLanguage build on them. Quit and the setters only record values here; acting on them is
 * left to whoever reads them.
 */
#include "engine/core/ascii_case.h"
#include "engine/core/application.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

#ifndef CRAFT_VERSION
#define CRAFT_VERSION "0.1.0"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

// An empty path or an unset optional means nothing was chosen, and the getter falls back to its
// default.
struct AppState {
  std::string streamingAssetsPath;
  std::string persistentDataPath;
  std::string temporaryCachePath;
  std::optional<ApplicationInstallMode> installMode;
  std::optional<SystemLanguage> systemLanguage;
  int targetFrameRate = -1;
  bool quitRequested = false;
  int quitExitCode = 0;
  bool isQuitting = false;
  bool isFocused = true;
};

AppState& State() {
  static AppState state;
  return state;
}

// Indexed by the enum's value, so the order must follow SystemLanguage. The size comes from
// Unknown, which has to stay the last value; a name left out would still compile and leave a null
// pointer at the end.
constexpr std::array<const char*, static_cast<int>(SystemLanguage::Unknown) + 1> kLanguageNames = {
    "Afrikaans", "Arabic",     "Basque",    "Belarusian", "Bulgarian",  "Catalan",       "Chinese",
    "Czech",     "Danish",     "Dutch",     "English",    "Estonian",   "Faroese",       "Finnish",
    "French",    "German",     "Greek",     "Hebrew",     "Hungarian",  "Icelandic",     "Indonesian",
    "Italian",   "Japanese",   "Korean",    "Latvian",    "Lithuanian", "Norwegian",     "Polish",
    "Portuguese", "Romanian",  "Russian",   "SerboCroatian", "Slovak",  "Slovenian",     "Spanish",
    "Swedish",   "Thai",       "Turkish",   "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Hindi", "Unknown"};

// Also indexed by enum value, but the size is fixed by hand: a new mode needs a new name here and
// a larger count.
constexpr std::array<const char*, 6> kInstallModeNames = {"Unknown",  "Store",      "DeveloperBuild",
                                                          "Adhoc",    "Enterprise", "Editor"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// An environment variable, or "" when it is unset.
std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

// HOME wins when it is set and not empty; otherwise the user database is asked. An empty result
// means neither gave a folder.
std::string HomeFolder() {
  std::string_view home = Env("HOME");
  if (!home.empty()) return std::string(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
  return {};
}

// XDG base folders must be absolute to count; a relative one is ignored.
std::string XdgFolder(const char* variable) {
  std::string_view v = Env(variable);
  if (!v.empty() && v.front() == '/') return std::string(v);
  return {};
}

std::string DefaultStreamingAssetsPath() {
  std::error_code ec;
  // On Linux this link names the running executable. Going two levels up from its folder,
  // /opt/game/build/bin/craft gives /opt/game/data, whatever the working directory is.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) {
    const fs::path data = (exe.parent_path() / ".." / ".." / "data").lexically_normal();
    if (fs::is_directory(data, ec)) return data.string();
  }
  // Reached when the executable's path can't be read or leads to no data folder; the path built
  // here isn't checked for existence.
  const fs::path cwd = fs::current_path(ec);
  if (ec) return "data";
  return (cwd / "data").string();
}

// First match wins: the program's own variable, taken as it is even if relative, then
// XDG_DATA_HOME, the home folder and the working directory. The folder is only named here, not
// created.
std::string DefaultPersistentDataPath() {
  std::string_view dir = Env("CRAFT_PERSISTENT_DIR");
  if (!dir.empty()) return std::string(dir);
  if (std::string xdg = XdgFolder("XDG_DATA_HOME"); !xdg.empty()) return (fs::path(xdg) / "craft").string();
  if (std::string home = HomeFolder(); !home.empty()) return (fs::path(home) / ".local/share/craft").string();
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string("persistent") : (cwd / "persistent").string();
}

// Follows the same order with cache folders, but ends in the system's temporary folder, or /tmp if
// that lookup fails, instead of the working directory.
std::string DefaultTemporaryCachePath() {
  std::string_view dir = Env("CRAFT_CACHE_DIR");
  if (!dir.empty()) return std::string(dir);
  if (std::string xdg = XdgFolder("XDG_CACHE_HOME"); !xdg.empty()) return (fs::path(xdg) / "craft").string();
  if (std::string home = HomeFolder(); !home.empty()) return (fs::path(home) / ".cache/craft").string();
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  return ((ec ? fs::path("/tmp") : tmp) / "craft").string();
}

// Several codes may lead to one language, as no, nb and nn do for Norwegian. Chinese has no row
// because the code alone can't tell its variants apart.
struct LocaleCode {
  const char* code;
  SystemLanguage language;
};

// ISO 639 codes (and the old aliases glibc still accepts) of the listed languages.
constexpr LocaleCode kLocaleCodes[] = {
    {"af", SystemLanguage::Afrikaans},   {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},  {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},       {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},     {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},     {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},       {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},   {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},  {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},      {"lv", SystemLanguage::Latvian},    {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},   {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},      {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},     {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},   {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},        {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},  {"hi", SystemLanguage::Hindi},
};

// Chinese is told apart by script ("zh_Hans", "zh_Hant") or else by region.
SystemLanguage ChineseFromLocale(std::string_view rest) {
  // rest: what follows "zh" up to the codeset, e.g. "_CN", "_Hant_TW", "-TW", "".
  std::string parts = Lower(rest);
  // Lowercase parts joined by underscores make both styles alike: "-Hant-TW" becomes "_hant_tw".
  for (char& c : parts)
    if (c == '-') c = '_';
  // Finds a whole part only: it needs an underscore before it and an underscore or the end after
  // it. In "_hant_tw", "tw" matches, while in "_twx" the search goes on past it and fails.
  auto has = [&](std::string_view part) {
    size_t pos = 0;
    while ((pos = parts.find(part, pos)) != std::string::npos) {
      const size_t end = pos + part.size();
      if (pos > 0 && parts[pos - 1] == '_' && (end == parts.size() || parts[end] == '_')) return true;
      pos = end;
    }
    return false;
  };
  // Script is tested before region, so "_Hans_HK" is Simplified although "_HK" alone would give
  // Traditional.
  if (has("hant")) return SystemLanguage::ChineseTraditional;
  if (has("hans")) return SystemLanguage::ChineseSimplified;
  if (has("tw") || has("hk") || has("mo")) return SystemLanguage::ChineseTraditional;
  if (has("cn") || has("sg")) return SystemLanguage::ChineseSimplified;
  return SystemLanguage::Chinese;
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
  const int i = static_cast<int>(language);
  // A value cast from outside the enum's range gets a name instead of reading past the array.
  if (i < 0 || i >= static_cast<int>(kLanguageNames.size())) return "Unknown";
  return kLanguageNames[static_cast<size_t>(i)];
}

// Compares the name with the entries in turn, ignoring ASCII case. On failure *out keeps its
// value, which ParseSystemLanguage relies on, and a null out just tests the name.
bool TryParseSystemLanguage(std::string_view name, SystemLanguage* out) {
  for (size_t i = 0; i < kLanguageNames.size(); ++i) {
    if (EqualsIgnoreCase(name, kLanguageNames[i])) {
      if (out) *out = static_cast<SystemLanguage>(i);
      return true;
    }
  }
  return false;
}

SystemLanguage ParseSystemLanguage(std::string_view name) {
  SystemLanguage language = SystemLanguage::Unknown;
  TryParseSystemLanguage(name, &language);
  return language;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "zh-Hant-TW" too.
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  // "C.UTF-8" is cut to "C" and a bare ".UTF-8" to nothing; both count as English.
  if (base.empty() || EqualsIgnoreCase(base, "C") || EqualsIgnoreCase(base, "POSIX"))
    return SystemLanguage::English;
  const size_t sep = base.find_first_of("_-");
  const std::string code = Lower(base.substr(0, sep));
  // "de_AT.UTF-8" reaches this point as "de" and is looked up below. For Chinese the rest is
  // passed on with its separator, which the part search needs in front of a part.
  if (code == "zh") return ChineseFromLocale(sep == std::string_view::npos ? std::string_view() : base.substr(sep));
  for (const LocaleCode& entry : kLocaleCodes)
    if (code == entry.code) return entry.language;
  return SystemLanguage::Unknown;
}

const char* ApplicationInstallModeName(ApplicationInstallMode mode) {
  const int i = static_cast<int>(mode);
  if (i < 0 || i >= static_cast<int>(kInstallModeNames.size())) return "Unknown";
  return kInstallModeNames[static_cast<size_t>(i)];
}

// Success includes the name "Unknown" itself, so the return value, not the mode, tells whether the
// text was understood.
bool TryParseApplicationInstallMode(std::string_view name, ApplicationInstallMode* out) {
  for (size_t i = 0; i < kInstallModeNames.size(); ++i) {
    if (EqualsIgnoreCase(name, kInstallModeNames[i])) {
      if (out) *out = static_cast<ApplicationInstallMode>(i);
      return true;
    }
  }
  return false;
}

std::string Application::streamingAssetsPath() {
  // Setting an empty path brings the default back, which is worked out anew on each call.
  const std::string& set = State().streamingAssetsPath;
  return set.empty() ? DefaultStreamingAssetsPath() : set;
}
void Application::set_streamingAssetsPath(std::string path) { State().streamingAssetsPath = std::move(path); }

std::string Application::persistentDataPath() {
  const std::string& set = State().persistentDataPath;
  return set.empty() ? DefaultPersistentDataPath() : set;
}
void Application::set_persistentDataPath(std::string path) { State().persistentDataPath = std::move(path); }

std::string Application::temporaryCachePath() {
  const std::string& set = State().temporaryCachePath;
  return set.empty() ? DefaultTemporaryCachePath() : set;
}
void Application::set_temporaryCachePath(std::string path) { State().temporaryCachePath = std::move(path); }

// Decided when this file is compiled: defining NDEBUG, which also turns assert off, makes it
// false.
bool Application::isDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

std::string Application::version() { return CRAFT_VERSION; }

ApplicationInstallMode Application::installMode() {
  if (State().installMode) return *State().installMode;
  const std::string_view env = Env("CRAFT_INSTALL_MODE");
  // This default isn't stored, so later calls look at the variable again until it holds something.
  if (env.empty()) return ApplicationInstallMode::DeveloperBuild;
  ApplicationInstallMode mode = ApplicationInstallMode::DeveloperBuild;
  if (!TryParseApplicationInstallMode(env, &mode)) {
    Debug::LogWarning("Application: CRAFT_INSTALL_MODE='" + std::string(env) +
                      "' is not an install mode (Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor); "
                      "using DeveloperBuild");
    mode = ApplicationInstallMode::DeveloperBuild;
  }
  State().installMode = mode;  // read once, so a bad value warns once
  return mode;
}
void Application::set_installMode(ApplicationInstallMode mode) { State().installMode = mode; }

SystemLanguage Application::systemLanguage() {
  if (State().systemLanguage) return *State().systemLanguage;
  // The usual POSIX precedence. The first variable with any text decides, even if its language
  // turns out Unknown, and the result isn't stored.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view value = Env(variable);
    if (!value.empty()) return SystemLanguageFromLocale(value);
  }
  return SystemLanguage::English;
}
void Application::set_systemLanguage(SystemLanguage language) { State().systemLanguage = language; }

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::set_targetFrameRate(int fps) { State().targetFrameRate = fps; }

// Only leaves a request to be read through quitRequested; isQuitting is separate and changes
// through its own setter. With several calls the last exit code stands.
void Application::Quit(int exitCode) {
  State().quitRequested = true;
  State().quitExitCode = exitCode;
}
bool Application::quitRequested() { return State().quitRequested; }
int Application::quitExitCode() { return State().quitExitCode; }
bool Application::isQuitting() { return State().isQuitting; }
void Application::set_isQuitting(bool quitting) { State().isQuitting = quitting; }

bool Application::isFocused() { return State().isFocused; }
void Application::set_isFocused(bool focused) { State().isFocused = focused; }

// A fresh AppState also drops the stored install mode, so CRAFT_INSTALL_MODE is read again
// afterwards.
void Application::ResetForTests() { State() = AppState{}; }

}  // namespace engine
