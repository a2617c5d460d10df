// A phone screen of 300 UI elements (150 panels, 150 labels in a grid) laid
// out and drawn, against clearing the same screen buffer, in one run. The
// "vs_clear" counter of the UI benchmark is its time over the clear's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

constexpr int kW = 1125, kH = 2436;

void Clear(std::vector<Color32>& px) { std::fill(px.begin(), px.end(), Color32(0, 0, 0, 255)); }

// The average of five fills, in seconds. DoNotOptimize makes the buffer's address count as used.
double ClearSeconds(std::vector<Color32>& px) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) {
    Clear(px);
    benchmark::DoNotOptimize(px.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 5.0;
}

// Reports the clear on its own; vs_clear does not use this figure but ClearSeconds, measured
// inside the UI benchmark.
void BM_ClearScreen(benchmark::State& state) {
  std::vector<Color32> px(static_cast<std::size_t>(kW) * kH);
  for (auto _ : state) {
    Clear(px);
    benchmark::DoNotOptimize(px.data());
    // Makes the compiler treat the written pixels as read, so the fill cannot be dropped as dead
    // work.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearScreen)->Unit(benchmark::kMillisecond);

void BM_Screen300Elements(benchmark::State& state) {
  World::Reset();
  Time::UseSimulatedClock(1.0 / 60.0);
  Screen::SetResolution(kW, kH);
  World::Get().SetActiveScene(World::Get().CreateScene("Bench"));
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  root->AddComponent<CanvasScaler>();
  GameObject* gridGo = GameObject::Create("Grid");
  auto* grid = gridGo->AddComponent<GridLayoutGroup>();
  auto* gridRt = RectTransform::Ensure(gridGo);
  gridRt->SetParent(root->transform(), false);
  gridRt->set_anchorMin(Vector2(0.0f));
  gridRt->set_anchorMax(Vector2(1.0f));
  gridRt->set_sizeDelta(Vector2(0.0f));
  grid->set_cellSize(Vector2(210.0f, 150.0f));
  grid->set_spacing(Vector2(12.0f, 8.0f));
  // Kept so that the loop can change the texts without searching the scene. The world is reset
  // only after the last use.
  std::vector<Text*> labels;
  for (int i = 0; i < 150; ++i) {
    GameObject* cell = GameObject::Create("Cell" + std::to_string(i));
    RectTransform::Ensure(cell)->SetParent(gridRt, false);
    auto* img = cell->AddComponent<Image>();
    // Red climbs from 0.2 to 0.2 + 0.004 * 149 = 0.796, so each panel has its own colour and stays
    // within range.
    img->set_color(Color(0.2f + 0.004f * i, 0.4f, 0.7f, 0.9f));
    GameObject* label = GameObject::Create("Label" + std::to_string(i));
    auto* lrt = RectTransform::Ensure(label);
    lrt->SetParent(cell->transform(), false);
    lrt->set_anchorMin(Vector2(0.0f));
    lrt->set_anchorMax(Vector2(1.0f));
    lrt->set_sizeDelta(Vector2(-10.0f));
    auto* text = label->AddComponent<Text>();
    text->set_fontSize(34);
    text->set_alignment(TextAnchor::MiddleCenter);
    text->set_text("Item " + std::to_string(i) + " 物品");
    labels.push_back(text);
  }
  std::vector<Color32> px(static_cast<std::size_t>(kW) * kH);
  int frame = 0;
  // The clear is timed here and again after the loop.
  double ui = 0.0, clear = ClearSeconds(px);
  for (auto _ : state) {
    // New texts each frame: everything is laid out again.
    ++frame;
    // Changing the texts happens before t0, so its cost is in the benchmark's own time but not in
    // vs_clear. Odd and even frames take different endings, so consecutive frames never set the
    // same text.
    for (std::size_t i = 0; i < labels.size(); ++i)
      labels[i]->set_text("Item " + std::to_string(i) + (frame % 2 ? " 物品" : " 道具"));
    auto t0 = std::chrono::steady_clock::now();
    // The clear is part of the timed span, so a UI that cost nothing would still score about 1.
    Clear(px);
    UISystem::DrawOverlaysInto(px.data(), kW, kH);
    ui += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(px.data());
  }
  // The faster of the two measurements is kept, which lessens the effect of a disturbance during
  // one of them.
  clear = std::min(clear, ClearSeconds(px));
  // Guards both divisions. For example, 0.6 s over 100 frames is 6 ms each; against a 2 ms clear
  // the counter shows 3.
  if (state.iterations() > 0 && clear > 0.0)
    state.counters["vs_clear"] = ui / static_cast<double>(state.iterations()) / clear;
  World::Reset();
}
BENCHMARK(BM_Screen300Elements)->Unit(benchmark::kMillisecond);

}  // namespace
