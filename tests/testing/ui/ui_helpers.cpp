/*
 * Builds small UI scenes and drives them as a player would, by injecting pointer events and
 * stepping a world frame after each one. Elements are found by name and turned into a screen
 * point, which the tap and drag functions press. Screenshots are copied from the render pipeline's
 * screen after a frame, and can then be compared with a stored PNG or counted against one colour.
 * A world must already be set up, since the functions act on the global one.
 */
#include "testing/ui/ui_helpers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"

namespace testing_support::ui {

using engine::Vector2;

engine::Canvas* MakeCanvas(std::string name, int sortingOrder, bool scaler) {
  engine::GameObject* go = engine::GameObject::Create(std::move(name));
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->set_sortingOrder(sortingOrder);
  if (scaler) go->AddComponent<engine::CanvasScaler>();
  go->AddComponent<engine::GraphicRaycaster>();
  // Updates the canvas now, so that rects added next are measured against a laid-out parent
  // without a frame being stepped.
  engine::Canvas::ForceUpdateCanvases();
  return canvas;
}

engine::EventSystem* MakeEventSystem() {
  return engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
}

engine::RectTransform* MakeRect(std::string name, engine::Transform* parent, Vector2 anchoredPosition, Vector2 size) {
  engine::GameObject* go = engine::GameObject::Create(std::move(name));
  auto* rt = engine::RectTransform::Ensure(go);
  // With false the local values are kept instead of the world position; the position and size are
  // then set relative to the new parent.
  rt->SetParent(parent, false);
  rt->set_anchoredPosition(anchoredPosition);
  rt->set_sizeDelta(size);
  return rt;
}

bool ScreenCenter(std::string_view name, Vector2& out) {
  // Pending layout is applied first, or the corners could be those of an earlier state.
  engine::Canvas::ForceUpdateCanvases();
  engine::GameObject* go = engine::GameObject::Find(name);
  auto* rt = go ? dynamic_cast<engine::RectTransform*>(go->transform()) : nullptr;
  if (!rt) return false;
  auto corners = rt->GetWorldCorners();
  // Corners 0 and 2 are diagonal, so their midpoint is the centre even when the rect is rotated.
  engine::Vector3 center = (corners[0] + corners[2]) * 0.5f;
  engine::Canvas* canvas = nullptr;
  // Walks up from the element itself to the nearest canvas, which decides how the point is
  // converted. Without an event camera the world coordinates are taken as screen pixels.
  for (engine::Transform* t = rt; t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<engine::Canvas>();
  engine::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  if (cam) {
    engine::Vector3 s = cam->WorldToScreenPoint(center);
    out = Vector2(s.x, s.y);
  } else {
    out = Vector2(center.x, center.y);
  }
  return true;
}

void StepFrame(double frameSeconds) { engine::World::Get().Frame(frameSeconds); }

void TapAt(Vector2 point, double frameSeconds) {
  engine::Input::InjectPointerDown(0, point);
  // The press needs a frame of its own, so that the UI handles it before the release arrives.
  StepFrame(frameSeconds);
  engine::Input::InjectPointerUp(0, point);
  StepFrame(frameSeconds);
}

bool Tap(std::string_view name, double frameSeconds) {
  Vector2 p;
  if (!ScreenCenter(name, p)) {
    // Marks the test as failed but lets it go on, so callers can also act on the result.
    ADD_FAILURE() << "no UI object named '" << name << "' to tap";
    return false;
  }
  TapAt(p, frameSeconds);
  return true;
}

void DragFrom(Vector2 from, Vector2 delta, int moves, bool release, double frameSeconds) {
  // At least one move, which also keeps the division below from dividing by zero.
  if (moves < 1) moves = 1;
  engine::Input::InjectPointerDown(0, from);
  StepFrame(frameSeconds);
  for (int i = 1; i <= moves; ++i) {
    // Each point is worked out from the start, so rounding does not add up: a delta of 100 in 10
    // moves gives 10, 20 and so on up to exactly 100.
    engine::Input::InjectPointerMove(0, from + delta * (static_cast<float>(i) / static_cast<float>(moves)));
    StepFrame(frameSeconds);
  }
  // Without the release finger 0 stays down, and the caller has to lift it.
  if (release) {
    engine::Input::InjectPointerUp(0, from + delta);
    StepFrame(frameSeconds);
  }
}

bool Drag(std::string_view name, Vector2 delta, int moves, bool release, double frameSeconds) {
  Vector2 p;
  if (!ScreenCenter(name, p)) {
    ADD_FAILURE() << "no UI object named '" << name << "' to drag";
    return false;
  }
  DragFrom(p, delta, moves, release, frameSeconds);
  return true;
}

engine::ImageData Screenshot(double frameSeconds) {
  StepFrame(frameSeconds);
  engine::ImageData image;
  engine::RenderTexture* screen = engine::RenderPipeline::screen();
  // Without a screen the image stays empty, which MatchesGolden reports as a failure.
  if (!screen) return image;
  std::span<const engine::Color32> px = screen->texels();
  image.width = screen->width();
  image.height = screen->height();
  image.rgba.resize(px.size() * 4);
  for (std::size_t i = 0; i < px.size(); ++i) {
    image.rgba[i * 4 + 0] = px[i].r;
    image.rgba[i * 4 + 1] = px[i].g;
    image.rgba[i * 4 + 2] = px[i].b;
    image.rgba[i * 4 + 3] = px[i].a;
  }
  return image;
}

::testing::AssertionResult MatchesGolden(const engine::ImageData& image, const std::string& pngPath,
                                         int channelTolerance, double maxBadFraction) {
  if (image.width <= 0 || image.height <= 0) return ::testing::AssertionFailure() << "the screenshot is empty";
  // Just the value 1 switches to writing. The check for an empty image comes first, so an empty
  // screenshot can't replace a golden one.
  if (const char* update = std::getenv("CRAFT_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::vector<uint8_t> png = engine::EncodePNG(image);
    std::ofstream out(pngPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return out ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "can't write " << pngPath;
  }
  std::ifstream in(pngPath, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden image " << pngPath << " (run with CRAFT_UPDATE_GOLDEN=1)";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::ImageData golden;
  if (!engine::DecodeImage(bytes, golden, pngPath)) return ::testing::AssertionFailure() << "can't decode " << pngPath;
  // The sizes must agree before the loop, which uses one index for both pixel arrays.
  if (golden.width != image.width || golden.height != image.height)
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << " differs from the golden "
                                         << golden.width << "x" << golden.height;
  long long bad = 0;
  int worst = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    int diff = 0;
    // A pixel is judged by its worst channel, alpha included. At a tolerance of 8, a difference of
    // 8 passes and 9 counts as bad.
    for (std::size_t c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int(image.rgba[i + c]) - int(golden.rgba[i + c])));
    worst = std::max(worst, diff);
    if (diff > channelTolerance) ++bad;
  }
  long long total = static_cast<long long>(image.width) * image.height;
  // The limit itself still passes: of 10000 pixels at 0.002, about 20 may be bad.
  if (static_cast<double>(bad) > maxBadFraction * static_cast<double>(total))
    return ::testing::AssertionFailure() << bad << " of " << total << " pixels differ by more than "
                                         << channelTolerance << " (worst " << worst << ") from " << pngPath;
  return ::testing::AssertionSuccess();
}

int CountPixelsDifferentFrom(const engine::ImageData& image, engine::Vector4 rgba, int tolerance) {
  int count = 0;
  // Turns each 0 to 1 channel into the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
  int want[4] = {int(rgba.x * 255.0f + 0.5f), int(rgba.y * 255.0f + 0.5f), int(rgba.z * 255.0f + 0.5f),
                 int(rgba.w * 255.0f + 0.5f)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    bool differs = false;
    for (std::size_t c = 0; c < 4; ++c)
      if (std::abs(int(image.rgba[i + c]) - want[c]) > tolerance) differs = true;
    // A pixel counts once, however many of its channels differ.
    if (differs) ++count;
  }
  return count;
}

}  // namespace testing_support::ui

