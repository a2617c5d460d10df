// Floating text: short labels ("+25", "Perfect!") that appear at a point,
// rise and fade over a set time, then go away. FloatingTextManager (one per
// scene, `inst`) keeps the styles (colour, size, rise, time, outline; the
// game picks them by index) and a pool of labels drawn on its own overlay
// canvas. A label anchored in the world follows its point as the camera
// moves; a screen label stays where it appeared.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {

class Canvas;
class Text;
class FloatingTextManager;

struct FloatingTextStyle {
  ENGINE_FIELDS(FloatingTextStyle, FIELD(color), FIELD(fontSize), FIELD(rise), FIELD(duration), FIELD(fadeStart),
                FIELD(screenSpace), FIELD(outlineColor), FIELD(outlineWidth))
 public:
  Color color = Color::white();
  int fontSize = 64;
  // How far it rises over its time: world units for world labels, canvas
  // units for screen labels.
  float rise = 0.5f;
  float duration = 1.0f;  // seconds of real time
  float fadeStart = 0.5f;  // fraction of the time after which it fades out
  bool screenSpace = false;
  Color outlineColor = Color(0.0f, 0.0f, 0.0f, 0.75f);
  float outlineWidth = 3.0f;  // canvas units; 0: no outline
};

// One label in flight (a pooled object under the manager's canvas).
class FloatingText : public Behaviour {
  ENGINE_COMPONENT(FloatingText)

 public:
  FloatingText() = default;
  FloatingText(const FloatingText& other) = default;

  const std::string& text() const { return text_; }
  float age() const { return age_; }
  bool finished() const { return finished_; }
  Text* label() const;

  void Update() override;

 private:
  friend class FloatingTextManager;
  void Begin(FloatingTextManager* owner, const FloatingTextStyle& style, const Vector3& point,
             const std::string& text, const Color& color);
  void Place();
  void Finish();

  Ref<FloatingTextManager> owner_;
  FloatingTextStyle style_;
  Vector3 point_{0.0f};  // world point, or screen point for screen labels
  Color color_ = Color::white();
  std::string text_;
  float age_ = 0.0f;
  bool finished_ = true;
};

class FloatingTextManager : public Behaviour {
  ENGINE_COMPONENT(FloatingTextManager)
  ENGINE_FIELDS(FloatingTextManager, FIELD(styles), FIELD(sortingOrder))

 public:
  FloatingTextManager() = default;
  FloatingTextManager(const FloatingTextManager& other) = default;

  // The live manager, or null (the "package is present" test).
  static FloatingTextManager* inst();
  static bool present() { return inst() != nullptr; }

  std::vector<FloatingTextStyle> styles;
  int sortingOrder = 100;

  // Shows `text` in style `style` at the world point. A style index out of
  // range logs an error and shows nothing (null).
  FloatingText* Show(int style, const Vector3& worldPosition, const std::string& text);
  // The same with a colour in place of the style's.
  FloatingText* Show(int style, const Vector3& worldPosition, const std::string& text, const Color& color);
  // Sends every label in flight back to the pool at once.
  void HideAll();
  // Labels in flight.
  int activeCount() const;
  // Labels made so far (in flight or waiting in the pool).
  int pooledCount() const { return static_cast<int>(pool_.size()); }

  // Raised when a label has finished its rise and gone back to the pool.
  Event<FloatingText*> OnTextFinished;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class FloatingText;
  Canvas* EnsureCanvas();
  // Logs a style index out of range.
  bool HasStyle(int style) const;
  FloatingText* Take();

  Ref<Canvas> canvas_;
  std::vector<Ref<FloatingText>> pool_;
};

}  // namespace engine
