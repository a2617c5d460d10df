// Text table costs beside plain baselines measured in the same run: looking
// up 10,000 keys through the text manager against a plain hash map of the
// same keys and texts, and loading a 5,000-row table from its semicolon form
// and from its pre-parsed form.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/text/text_locale.h"
#include "support/text/text_manager.h"

namespace {

using Nivo::Txt::TextLocale;
using Nivo::Txt::TextManager;

std::string Key(int i) { return "menu_label_" + std::to_string(i); }
std::string Text(int i) { return "按钮文字 " + std::to_string(i) + " 开始游戏"; }

std::string MakeTable(int rows) {
  std::string csv = "Key;English;ChineseSimplified\n";
  for (int i = 0; i < rows; ++i) csv += Key(i) + ";Button text " + std::to_string(i) + " start;" + Text(i) + "\n";
  return csv;
}

constexpr int kLookupKeys = 10000;

void BM_TextManagerLookup10k(benchmark::State& state) {
  engine::World::Reset();
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::World::Get().SetActiveScene(engine::World::Get().CreateScene("bench"));
  engine::GameObject* go = engine::GameObject::Create("TextManager");
  go->SetActive(false);
  auto* manager = go->AddComponent<TextManager>();
  manager->Locales.clear();
  go->SetActive(true);
  TextLocale table;
  table.LoadLanguageData(MakeTable(kLookupKeys), "chinesesimplified", true, "bench");
  manager->localeTable["global"] = std::move(table);
  std::vector<std::string> keys;
  for (int i = 0; i < kLookupKeys; ++i) keys.push_back(Key(i));
  for (auto _ : state)
    for (const std::string& key : keys) {
      std::string text = TextManager::T(key, "global");
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * kLookupKeys);
  engine::World::Reset();
}
BENCHMARK(BM_TextManagerLookup10k);

void BM_BaselineHashMapLookup10k(benchmark::State& state) {
  // The same keys and texts in a plain map, each text copied out as the
  // lookup above returns it.
  std::unordered_map<std::string, std::string> map;
  std::vector<std::string> keys;
  for (int i = 0; i < kLookupKeys; ++i) {
    map.emplace(Key(i), Text(i));
    keys.push_back(Key(i));
  }
  for (auto _ : state)
    for (const std::string& key : keys) {
      std::string text = map.find(key)->second;
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * kLookupKeys);
}
BENCHMARK(BM_BaselineHashMapLookup10k);

constexpr int kLoadRows = 5000;

void BM_LoadTable5kFromText(benchmark::State& state) {
  const std::string csv = MakeTable(kLoadRows);
  for (auto _ : state) {
    TextLocale locale;
    benchmark::DoNotOptimize(locale.LoadLanguageData(csv, "chinesesimplified", true, "bench"));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(csv.size()));
}
BENCHMARK(BM_LoadTable5kFromText);

void BM_LoadTable5kFromBinary(benchmark::State& state) {
  TextLocale source;
  source.LoadLanguageData(MakeTable(kLoadRows), "chinesesimplified", true, "bench");
  const std::vector<std::uint8_t> bytes = source.ToBinary();
  for (auto _ : state) {
    TextLocale locale;
    benchmark::DoNotOptimize(locale.LoadLanguageDataBin(bytes, "chinesesimplified", "bench"));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}
BENCHMARK(BM_LoadTable5kFromBinary);

}  // namespace
