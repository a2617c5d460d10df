/*
 * Resolves text keys against named tables and tests texts against a list of patterns. Awake fills
 * both stores through LoadLocale: ordinary tables go into localeTable, the profanity table only
 * into the pattern list. The static T hands a request to the registered manager's GetText, and
 * both rely on DirectText and Fallback, so results have the same form with or without a manager.
 * currentLanguage has to be set before tables are loaded, since LoadLocale reads it. No lock
 * guards the tables, so lookups must not overlap a load or a language change.
 */
#include "support/text/text_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "support/text/text_util.h"

namespace Nivo::Txt {

engine::Ref<TextManager> TextManager::inst;
TextManager::Lang TextManager::StartLanguage = TextManager::Lang::ChineseSimplified;
TextManager::NoParamCallback TextManager::OnQuit;

namespace {

// T without a manager logs once per run.
bool loggedMissingManager = false;

// "<key>" that is not a colour tag: a reference to another key.
bool IsReference(std::string_view s) {
  // Rich text such as "<color=red>Hi</color>" also starts and ends with angle brackets; the
  // "<color" test keeps it from being taken for a key. The test is case-sensitive and also rules
  // out targets whose name begins with "color".
  return s.size() >= 2 && s.front() == '<' && s.substr(0, 6) != "<color" && s.back() == '>';
}

std::string Chain(const std::vector<std::string>& keys, std::string_view last) {
  std::string text;
  for (const std::string& k : keys) text += k + " -> ";
  text += last;
  return text;
}

}  // namespace

const std::regex& TextManager::signOnlyRegex() {
  static const std::regex regex("[a-zA-Z]");
  return regex;
}

TextManager::TextManager() { localeTable.reserve(64); }

// --- the lookup ---

std::optional<std::string> TextManager::DirectText(std::string_view text, std::string_view* trimmed) {
  // *trimmed is set before any return, so GetText and T can use it as the key when no direct text
  // comes back. It is a view into `text` and lives no longer than that.
  const std::string_view t = TrimWhiteSpace(text);
  *trimmed = t;
  // The empty test comes first because front() needs at least one character. Direct results come
  // from the trimmed view, so " 42 " gives "42".
  if (t.empty()) return std::string();
  if (t.front() == '<') return std::string(t);
  if (t.front() == '#') return UnescapeNewlines(t.substr(1));
  if (!HasAsciiLetter(t)) return std::string(t);
  return std::nullopt;
}

std::string TextManager::Fallback(std::string_view tableName, std::string_view key) {
  std::string text;
  text.reserve(tableName.size() + key.size() + 3);
  text += '<';
  text += tableName;
  text += '/';
  text += key;
  text += '>';
  return text;
}

std::optional<std::string> TextManager::GetText(std::string_view localeName, std::string_view keyOrTranslatedText,
                                                bool returnNullOnError, bool noRecursion) {
  std::string_view t;
  if (auto direct = DirectText(keyOrTranslatedText, &t)) return direct;

  thread_local std::string tableName;
  thread_local std::string key;
  LowerInvariantInto(TrimWhiteSpace(localeName), tableName);
  LowerInvariantInto(t, key);

  auto table = localeTable.find(std::string_view(tableName));
  if (table == localeTable.end()) {
    engine::Debug::LogError("DESIGN> Couldn't find text with key: " + key);
    engine::Debug::Log("Text table not loaded: " + tableName);
    if (returnNullOnError) return std::nullopt;
    return Fallback(tableName, key);
  }
  TextLocale& locale = table->second;

  std::vector<std::string> visited;  // the keys of a reference chain
  for (;;) {
    TextLocale::TextInfo* info = locale.FindLowered(key);
    if (!info) {
      if (returnNullOnError) return std::nullopt;
      return Fallback(tableName, key);
    }
    const std::string& found = info->GetText();
    const std::string_view s = TrimWhiteSpace(found);
    if (noRecursion || !IsReference(s)) return found;

    // Follow the reference as a new lookup in the same table.
    returnNullOnError = false;
    // With returnNullOnError cleared, a missing target gives "<table/target>" even to a caller
    // that asked for none; only a missing table or first key still gives none.
    const std::string_view inner = s.substr(1, s.size() - 2);
    // The part between the brackets goes through the same early steps as a caller's text, so
    // "<#Hi>" ends the chain with "Hi" and "<42>" with "42".
    if (auto direct = DirectText(inner, &t)) return direct;
    visited.push_back(key);
    std::string next = LowerInvariant(t);
    // Example: a holds "<b>" and b holds "<a>". The first pass stores a and moves on to b; the
    // second stores b, finds next = a in visited, logs "a -> b -> a" and returns "<table/a>".
    const bool loops = std::find(visited.begin(), visited.end(), next) != visited.end();
    // visited gains one key per reference, so eight references are followed and the ninth, with
    // nine keys stored, is reported.
    if (loops || static_cast<int>(visited.size()) > kMaxReferenceDepth) {
      engine::Debug::LogError(std::string("DESIGN> ") + (loops ? "Text reference loop" : "Text reference chain too deep") +
                              " in table " + tableName + ": " + Chain(visited, next));
      return Fallback(tableName, next);
    }
    key = std::move(next);
  }
}

std::optional<std::vector<std::string>> TextManager::GetTexts(std::string_view localName,
                                                              const std::vector<std::string>& keys) {
  if (keys.empty()) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(keys.size());
  // The dereference relies on returnNullOnError being false: GetText then gives a text on every
  // path.
  for (const std::string& key : keys) texts.push_back(*GetText(localName, key, false, false));
  return texts;
}

std::string TextManager::T(std::string_view keyOrTranslatedText, std::string_view locale) {
  if (TextManager* manager = inst.get()) return *manager->GetText(locale, keyOrTranslatedText, false, false);
  std::string_view t;
  if (auto direct = DirectText(keyOrTranslatedText, &t)) return *direct;
  if (!loggedMissingManager) {
    loggedMissingManager = true;
    engine::Debug::LogError("DESIGN> TextManager not initialized");
    engine::Debug::Log("Texts show as <table/key> until a text manager exists; first: " + LowerInvariant(t));
  }
  return Fallback(LowerInvariant(TrimWhiteSpace(locale)), LowerInvariant(t));
}

std::optional<std::vector<std::string>> TextManager::T(const std::vector<std::string>& keys, std::string_view locale) {
  if (TextManager* manager = inst.get()) return manager->GetTexts(locale, keys);
  if (keys.empty()) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(keys.size());
  for (const std::string& key : keys) texts.push_back(T(key, locale));
  return texts;
}

bool TextManager::HasText(std::string_view key, std::string_view localeName) const {
  auto table = localeTable.find(LowerInvariant(localeName));
  return table != localeTable.end() && table->second.HasText(key);
}

const std::vector<std::string>& TextManager::GetAllText(std::string_view localeName, std::string_view key) const {
  // Static, so the reference handed back for a missing table or key stays valid after the return.
  static const std::vector<std::string> kNone;
  auto table = localeTable.find(LowerInvariant(localeName));
  if (table == localeTable.end()) return kNone;
  const std::vector<std::string>* texts = table->second.GetAllText(key);
  return texts ? *texts : kNone;
}

// --- loading ---

bool TextManager::LoadLocale(std::string_view lockitPath, std::string_view localeName) {
  const std::string name = LowerInvariant(localeName);
  const std::string path = std::string(lockitPath) + "/" + name;
  // The setting is compared as it stands with the lower-cased name, so it has to be lower-case to
  // match. An empty setting makes every name an ordinary table.
  if (profanityLocale.empty() || name != profanityLocale) {
    if (localeTable.contains(std::string_view(name))) return true;
    TextLocale locale;
    locale.LoadLanguage(path, currentLanguage, name, forceBinaryLoading);
    localeTable.emplace(name, std::move(locale));
    return true;
  }
  if (!profanities) {
    TextLocale locale;
    // Patterns are read in DefaultLanguage, not currentLanguage, and ChangeLanguage does not reach
    // them because this table is not put into localeTable.
    locale.LoadLanguage(path, DefaultLanguage, name, forceBinaryLoading);
    std::optional<std::vector<std::string>> texts = locale.GetAllTexts();
    // The list is created before any pattern is added, so a table without texts leaves an empty
    // list and later calls don't read it again.
    profanities.emplace();
    profanities->reserve(texts ? texts->size() : 0);
    if (texts)
      for (const std::string& text : *texts) {
        if (text.empty()) {
          engine::Debug::LogError(
              "DESIGN> Detected invalid (empty) profanity that will always match, ignoring. Please fix lockit");
          continue;
        }
        // std::regex throws on a malformed pattern; catching it inside the loop drops that one
        // pattern and keeps the rest.
        try {
          profanities->push_back(Profanity{text, std::regex(text)});
        } catch (const std::regex_error& e) {
          engine::Debug::LogError("DESIGN> Error building profanity regex for: " + text + ", " + e.what() +
                                  ". Please fix lockit");
        }
      }
  }
  engine::Debug::Log("DESIGN> Loaded " + std::to_string(profanities->size()) + " profanities");
  return true;
}

void TextManager::LoadLanguageData(std::string_view text, Lang language, std::string_view localeName) {
  // The name is looked up as given, so the caller passes it in lower case, the form in which
  // LoadLocale stores it.
  auto table = localeTable.find(localeName);
  if (table == localeTable.end()) {
    engine::Debug::LogError("DESIGN> Can't reload text table " + std::string(localeName) + ": it is not loaded");
    return;
  }
  table->second.LoadLanguageData(text, LowerInvariant(engine::SystemLanguageName(language)), true,
                                 table->second.localePath);
}

bool TextManager::ChangeLanguage(Lang language) {
  currentLanguage = language;
  for (auto& [name, locale] : localeTable) locale.ReloadLanguage(language, false);
  return true;
}

bool TextManager::ReloadLocales() { return ChangeLanguage(currentLanguage); }

bool TextManager::isLanguageSupported(Lang language) const {
  return std::find(SupportedLanguages.begin(), SupportedLanguages.end(), language) != SupportedLanguages.end();
}

TextManager::Lang TextManager::GetSupportedLanguageName() const {
  const Lang device = GetSystemLanguage();
  return isLanguageSupported(device) ? device : DefaultLanguage;
}

TextManager::Lang TextManager::GetSystemLanguage() const { return engine::Application::systemLanguage(); }

// --- profanity ---

bool TextManager::isProfanity(std::string_view text) {
  std::string matched;
  return isProfanity(text, matched);
}

bool TextManager::isProfanity(std::string_view text, std::string& matchedProfanity) {
  // Cleared up front, so the caller's string is empty whenever the result is false.
  matchedProfanity.clear();
  if (text.empty() || !profanities) return false;
  // Only the text is lower-cased, so patterns have to be written in lower case: "bad" finds "So
  // BAD". A hit anywhere in the text counts, and the first matching pattern of the list is
  // reported.
  const std::string lowered = LowerInvariant(TrimWhiteSpace(text));
  for (const Profanity& p : *profanities) {
    if (!std::regex_search(lowered, p.regex)) continue;
    matchedProfanity = p.pattern;
    if (DEBUGLogProfanityMatches)
      engine::Debug::Log("DESIGN> Text: " + std::string(text) + " matched profanity regex: " + p.pattern);
    return true;
  }
  return false;
}

// --- lifecycle ---

void TextManager::Awake() {
  if (inst) return;  // the first manager stays; this one is left unregistered
  inst = this;
  engine::Object::DontDestroyOnLoad(gameObject());
  currentLanguage = StartLanguage;
  for (const std::string& name : Locales) LoadLocale(LockitPath, name);
}

void TextManager::ProcessQuit() {
  // The flag is set only after a raise, so a call without listeners leaves OnQuit available: if
  // OnDisable finds nobody listening, OnDestroy can still raise it.
  if (onQuitCalled || !OnQuit.HasListeners()) return;
  OnQuit.Raise();
  onQuitCalled = true;
}

void TextManager::ResetForTests() {
  inst.reset();
  StartLanguage = Lang::ChineseSimplified;
  loggedMissingManager = false;
}

void TextManager::OnDisable() { ProcessQuit(); }
void TextManager::OnDestroy() { ProcessQuit(); }
void TextManager::OnApplicationQuit() { ProcessQuit(); }

}  // namespace Nivo::Txt
