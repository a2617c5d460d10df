// UI test helpers: build a canvas and an event system in a test world, tap
// or drag a UI element by name through engine::Input injection (frames are
// stepped with the test clock), take a screenshot of the screen buffer, and
// compare it with a stored PNG within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/math/vector.h"
#include "engine/data/image_codec.h"

namespace engine {
class Canvas;
class EventSystem;
class RectTransform;
class Transform;
}  // namespace engine

namespace testing_support::ui {

// A root overlay canvas with a GraphicRaycaster (and, when `scaler`, a
// CanvasScaler at the 1125 x 2436 reference matching the width).
engine::Canvas* MakeCanvas(std::string name = "Canvas", int sortingOrder = 0, bool scaler = true);
engine::EventSystem* MakeEventSystem();
// A UI object under `parent`, anchored at the parent's centre.
engine::RectTransform* MakeRect(std::string name, engine::Transform* parent, engine::Vector2 anchoredPosition,
                                engine::Vector2 size);

// The screen pixel at the centre of the named active UI object; false when
// there is none.
bool ScreenCenter(std::string_view name, engine::Vector2& out);

// One frame of `frameSeconds`.
void StepFrame(double frameSeconds = 1.0 / 60.0);
// Finger 0 down at the point, a frame, up, a frame.
void TapAt(engine::Vector2 point, double frameSeconds = 1.0 / 60.0);
// Taps the centre of the named UI object; false when it is missing.
bool Tap(std::string_view name, double frameSeconds = 1.0 / 60.0);
// Presses at `from`, moves by `delta` in `moves` even steps (a frame each),
// and lifts at the end when `release`.
void DragFrom(engine::Vector2 from, engine::Vector2 delta, int moves = 10, bool release = true,
              double frameSeconds = 1.0 / 60.0);
bool Drag(std::string_view name, engine::Vector2 delta, int moves = 10, bool release = true,
          double frameSeconds = 1.0 / 60.0);

// Steps one frame and copies the screen buffer.
engine::ImageData Screenshot(double frameSeconds = 1.0 / 60.0);
// Success when every pixel is within `channelTolerance` of the stored PNG,
// but for at most `maxBadFraction` of them. With CRAFT_UPDATE_GOLDEN=1 in
// the environment the PNG is written instead (and the test passes).
::testing::AssertionResult MatchesGolden(const engine::ImageData& image, const std::string& pngPath,
                                         int channelTolerance = 8, double maxBadFraction = 0.002);
// Pixels of the image that are not (nearly) the given colour.
int CountPixelsDifferentFrom(const engine::ImageData& image, engine::Vector4 rgba, int tolerance = 8);

}  // namespace testing_support::ui
