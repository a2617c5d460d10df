// HitPaintBrush: the paint tool the player moves around the item. The
// spherical drag on the same object moves the selected tool's tip; on every
// drag step a ray along the tip's forward axis meets the model's collider, a
// loading ring fills at the hit, and once it is full the tool's painter
// object switches on after a short delay, the tool's stick part sticks to
// the surface and the painter is told where on the screen the tool meets
// the model.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/physics/mesh_collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "sculpt/screen_hit_painter.h"
#include "sculpt/spherical_drag.h"

class HitPaintBrush : public engine::Behaviour {
  ENGINE_COMPONENT(HitPaintBrush)

 public:
  struct Tool {
    ENGINE_FIELDS(Tool, FIELD(name), FIELD(painter), FIELD(tip), FIELD(rotationAxis), FIELD(toRotateWithYPosition),
                  FIELD(toRotateWithYAmount), FIELD(rotationAxisSlerp), FIELD(moveToImpact), FIELD(moveToImpactOffset),
                  FIELD(moveToImpactMoveLerp))
   public:
    // Matched exactly against the short name of the tool item picked.
    std::string name;
    // Carries the ScreenHitPainter and the painting components; inactive
    // until the ring is full.
    engine::Ref<engine::GameObject> painter;
    engine::Ref<engine::GameObject> tip;
    engine::Ref<engine::GameObject> rotationAxis;
    engine::Ref<engine::GameObject> toRotateWithYPosition;
    engine::Vector3 toRotateWithYAmount{0.0f, 360.0f, 0.0f};
    float rotationAxisSlerp = 0.35f;
    engine::Ref<engine::GameObject> moveToImpact;
    engine::Vector3 moveToImpactOffset{0.0f, -5.5547f, 0.0f};
    float moveToImpactMoveLerp = 0.3f;

    // Recorded by Init.
    engine::Vector3 defaultTipPosition{0.0f};
    engine::Quaternion defaultTipRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 defaultMoveToImpactLocalPosition{0.0f};
    engine::Quaternion defaultMoveToImpactLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Quaternion defaultToRotateWithYRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void Init();
    void Reset();
    void SetVisible(bool visible);
  };

  ENGINE_FIELDS(HitPaintBrush, FIELD(loadingCanvas), FIELD(loadingCanvasRotationOffset),
                FIELD(loadingCanvasNormalOffset), FIELD(loadingCanvasRotationSlerp), FIELD(loading),
                FIELD(loadingDuration), FIELD(showLoadingCanvasToolDist), FIELD(activatePaintDelay), FIELD(bouncePunch),
                FIELD(bouncePunchDuration), FIELD(bouncePunchElasticity), FIELD(bouncePunchVibrato),
                FIELD(rayStartOffset), FIELD(meshCollider), FIELD(tools))

  ENGINE_INVOKABLES(HitPaintBrush, ENGINE_INVOKABLE(HitPaintBrush, ActivateToolPainterInvoke))

 public:
  engine::Ref<engine::Canvas> loadingCanvas;
  engine::Vector3 loadingCanvasRotationOffset{0.0f};
  float loadingCanvasNormalOffset = 0.01f;
  float loadingCanvasRotationSlerp = 0.25f;
  engine::Ref<engine::Image> loading;
  float loadingDuration = 0.75f;
  float showLoadingCanvasToolDist = 0.25f;
  float activatePaintDelay = 0.15f;
  engine::Vector3 bouncePunch{0.2f, 0.2f, 0.2f};
  float bouncePunchDuration = 0.2f;
  float bouncePunchElasticity = 0.5f;
  int bouncePunchVibrato = 5;
  float rayStartOffset = 0.1f;
  engine::Ref<engine::MeshCollider> meshCollider;
  std::vector<Tool> tools;

  // Raised on every drag step with a hit (and false when not painting).
  static engine::Event<bool> OnPainting;
  // Raised when the painter object switches on, with the selected tool.
  static engine::Event<Tool*> OnActivateTool;

  engine::Ref<SphericalDrag> sphericalDrag;
  engine::Ref<ScreenHitPainter> hitScreen;
  float startLoadingTime = 0.0f;
  bool moveToImpactMovedThisFrame = false;

  HitPaintBrush() = default;
  HitPaintBrush(const HitPaintBrush& other) = default;

  void Init();
  bool isInitialized() const { return initialized; }
  // The selected tool (an entry of `tools`) or null.
  Tool* tool() { return toolIndex_ >= 0 && toolIndex_ < static_cast<int>(tools.size()) ? &tools[toolIndex_] : nullptr; }
  void SelectTool(Tool* tool, bool force);
  void Reset();
  void BounceTool(float delay);
  SphericalDrag* GetSphericalDrag() const { return sphericalDrag.get(); }
  void ResetLoading(bool keepLoadingCanvasEnabled);
  void ActivateToolPainterInvoke();
  void OnDragged();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Subscribe();
  bool PainterActive();
  void SwitchPainterOff();
  bool RingFull() const;

  bool initialized = false;
  int toolIndex_ = -1;
  bool missingColliderLogged_ = false;
};
