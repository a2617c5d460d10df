// TextManager: the long-lived text service of the game. When it is created
// (the first one only; later ones stay unregistered) it keeps its object
// across scene loads, reads the Chinese (Simplified) column and loads every
// table of `Locales` from the resources folder "lockit". Any code then turns
// a key into the current language's text with TextManager::T. A missing text
// shows as "<table/key>"; content errors are logged with "DESIGN> ".
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"
#include "support/text/text_locale.h"

namespace Nivo::Txt {

class TextManager : public engine::Behaviour {
  ENGINE_COMPONENT(TextManager)
  ENGINE_FIELDS(TextManager, FIELD(SupportedLanguages), FIELD(profanityLocale), FIELD(DefaultLanguage), FIELD(Locales),
                FIELD(forceBinaryLoading), FIELD(DEBUGLogProfanityMatches), FIELD(DEBUGForceSystemLanguage),
                FIELD(DEBUGSystemLanguage))

 public:
  using Lang = engine::SystemLanguage;
  using NoParamCallback = engine::Event<>;

  // One compiled profanity pattern with the text it was built from.
  struct Profanity {
    std::string pattern;
    std::regex regex;
  };

  // The registered manager (null before one is created or once it is gone).
  static engine::Ref<TextManager> inst;
  // Raised at most once per manager, when it is disabled, destroyed or the
  // application quits, and only when somebody listens.
  static NoParamCallback OnQuit;
  static constexpr const char* LockitPath = "lockit";
  // The language every manager starts in: this edition reads Chinese; a
  // developer run can start in another one (craft --language).
  static Lang StartLanguage;
  // "[a-zA-Z]": a text without an ASCII letter is never looked up.
  static const std::regex& signOnlyRegex();
  // How many references one lookup follows before it gives up.
  static constexpr int kMaxReferenceDepth = 8;

  // --- serialized ---
  std::vector<Lang> SupportedLanguages{Lang::English};
  std::string profanityLocale = "profanity";
  Lang DefaultLanguage = Lang::English;
  std::vector<std::string> Locales{"profanity", "global", "achievements", "credits"};
  bool forceBinaryLoading = false;
  bool DEBUGLogProfanityMatches = false;
  bool DEBUGForceSystemLanguage = false;  // nothing reads it
  Lang DEBUGSystemLanguage = Lang::English;  // nothing reads it

  // --- run time ---
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Loaded tables by lower-case name.
  std::unordered_map<std::string, TextLocale, NameHash, std::equal_to<>> localeTable;
  Lang currentLanguage = Lang::English;
  // Built once, by the first load of the profanity table.
  std::optional<std::vector<Profanity>> profanities;
  bool onQuitCalled = false;

  TextManager();

  // The text of `keyOrTranslatedText` in table `locale` through the
  // registered manager. Without a manager: the texts that need no table come
  // back as GetText gives them, the others as "<locale/key>", and one error
  // is logged (once per run).
  static std::string T(std::string_view keyOrTranslatedText, std::string_view locale = "global");
  static std::optional<std::vector<std::string>> T(const std::vector<std::string>& keyOrTranslatedTexts,
                                                   std::string_view locale = "global");

  // The lookup: blank text gives ""; text starting with "<" comes back
  // unchanged; "#text" is the literal text (\n unescaped); text without an
  // ASCII letter comes back unchanged; otherwise the key (lower-cased) is
  // looked up in the table (lower-cased, trimmed). A found text of the form
  // "<other key>" (not "<color...") is followed as a reference unless
  // `noRecursion`; a chain deeper than kMaxReferenceDepth or one that comes
  // back to a key is logged and gives the fallback. A miss gives
  // "<table/key>", or none when `returnNullOnError`.
  std::optional<std::string> GetText(std::string_view localeName, std::string_view keyOrTranslatedText,
                                     bool returnNullOnError = false, bool noRecursion = false);
  // None for an empty list; else GetText of every item.
  std::optional<std::vector<std::string>> GetTexts(std::string_view localName,
                                                   const std::vector<std::string>& keyOrTranslatedTexts);
  // Lower-cases both (no trimming, no variant folding of the key).
  bool HasText(std::string_view key, std::string_view localeName) const;
  // The key's variants, or an empty list.
  const std::vector<std::string>& GetAllText(std::string_view localeName, std::string_view key) const;

  // Loads one table under its lower-cased name (a loaded one stays); the
  // profanity table builds the pattern list instead. Always true.
  bool LoadLocale(std::string_view lockitPath, std::string_view localeName);
  // Re-reads the loaded table `localeName` from semicolon text; a table that
  // is not loaded is logged and left alone.
  void LoadLanguageData(std::string_view text, Lang language, std::string_view localeName);
  // Sets the language and reloads every loaded table from its text form.
  bool ChangeLanguage(Lang language);
  bool ReloadLocales();
  Lang GetCurrentLanguage() const { return currentLanguage; }
  void SetCurrentLanguage(Lang language) { currentLanguage = language; }
  bool isLanguageSupported(Lang language) const;
  // The device language when supported, else DefaultLanguage.
  Lang GetSupportedLanguageName() const;
  Lang GetSystemLanguage() const;

  bool isProfanity(std::string_view text);
  bool isProfanity(std::string_view text, std::string& matchedProfanity);

  // Raises OnQuit once, when somebody listens.
  void ProcessQuit();

  // Tests: forgets the registered manager and the once-per-run error of T.
  static void ResetForTests();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // The results of the lookup steps that need no table: the text for blank,
  // "<", "#" and letter-less input, none otherwise. *trimmed receives the
  // trimmed input.
  static std::optional<std::string> DirectText(std::string_view keyOrTranslatedText, std::string_view* trimmed);
  // "<table/key>" for a lower-cased, trimmed table name and key.
  static std::string Fallback(std::string_view tableName, std::string_view key);
};

}  // namespace Nivo::Txt
