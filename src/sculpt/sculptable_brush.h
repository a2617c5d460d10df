// SculptableBrush: the sculpting tool of the molding step. A spherical drag
// on the same object moves the selected tool around the model; on every drag
// step the brush casts a ray from the tool's tip onto the sculptable mesh's
// collider and, where it hits, raises the mesh's weights under a screen-space
// brush whose strength grows with the speed of the drag. Work can wait for a
// loading ring and be organised in sculpt zones, markers on the model's snap
// receivers that must each be rubbed until done.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "sculpt/zone_anchor.h"
#include "sculpt/rotate_on_drag.h"
#include "sculpt/sculptable_mesh.h"
#include "sculpt/spherical_drag.h"


class SculptableBrush : public engine::Behaviour {
  ENGINE_COMPONENT(SculptableBrush)

 public:
  enum class Direction { Both = 0, Left = 1, Right = 2 };
  ENGINE_NESTED_ENUM(Direction, Both, Left, Right)

  struct Tool {
    ENGINE_FIELDS(Tool, FIELD(tip), FIELD(rotationAxis), FIELD(rotationAxisSlerp), FIELD(moveToImpact),
                  FIELD(moveToImpactOffset), FIELD(moveToImpactMoveLerp), FIELD(brushStrengthMultiplier),
                  FIELD(brushMaxStrength), FIELD(brushVelocityToStrength))
   public:
    // What the spherical drag moves; the ray starts at it.
    engine::Ref<engine::GameObject> tip;
    // A pivot whose local rotation returns to identity while no finger is down.
    engine::Ref<engine::GameObject> rotationAxis;
    float rotationAxisSlerp = 0.35f;
    // The visible part that sticks to the surface (optional).
    engine::Ref<engine::GameObject> moveToImpact;
    engine::Vector3 moveToImpactOffset{0.0f, -5.5547f, 0.0f};
    float moveToImpactMoveLerp = 0.3f;
    float brushStrengthMultiplier = 1.0f;
    float brushMaxStrength = 0.1f;
    float brushVelocityToStrength = 0.2f;
    // Captured when the brush is created.
    engine::Vector3 defaultTipPosition{0.0f};
    engine::Quaternion defaultTipRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 defaultMoveToImpactLocalPosition{0.0f};
    engine::Quaternion defaultMoveToImpactLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void Init();
    void Reset();
    void SetVisible(bool visible);
    float GetBrushVelocityStrength(float instantVelocity) const;
  };

  struct SculptZone {
    ENGINE_FIELDS(SculptZone, FIELD(enabled), FIELD(tag), FIELD(direction), FIELD(localPosition), FIELD(scale),
                  FIELD(prefab), FIELD(brushSize), FIELD(brushVelocityToStrength), FIELD(brushMaxStrength),
                  FIELD(velocityToProgress), FIELD(dragSettings), FIELD(rotateSettings), FIELD(fadeOutDuration),
                  FIELD(fadeOutScale))
   public:
    bool enabled = true;
    // Snap tag of the receivers that can hold the zone.
    std::string tag;
    Direction direction = Direction::Both;
    // The marker's position in the receiver's frame (x negated on the left side).
    engine::Vector3 localPosition{0.0f};
    float scale = 1.0f;
    // The marker template; its first sprite renderer gives the marker colour.
    engine::Ref<engine::GameObject> prefab;
    float brushSize = 0.05f;
    float brushVelocityToStrength = 0.1f;
    float brushMaxStrength = 0.2f;
    float velocityToProgress = 0.01f;
    // The controllers' settings while the zone is active (handed over by reference).
    SphericalDrag::Settings dragSettings;
    RotateOnDrag::Settings rotateSettings;
    float fadeOutDuration = 0.25f;
    float fadeOutScale = 1.5f;
    // Run time.
    engine::Ref<engine::GameObject> instance;
    float progress = 0.0f;
    engine::Ref<ZoneAnchor> snapReceiver;
    engine::Color defaultInstancesColors{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color sculptingColor{1.0f, 1.0f, 1.0f, 1.0f};

    static constexpr float sculptingSpriteAlpha = 0.65f;
    static constexpr bool fadeOnSculpting = true;

    void Init();
    // True when the progress reached 1.
    bool AddToProgress(float instantVelocity);
    float GetBrushVelocityStrength(float instantVelocity) const;
    engine::Vector3 GetPosition() const;
    void SetSculpting(bool sculpting);
    void FadeOut();
  };

  ENGINE_FIELDS(SculptableBrush, FIELD(brushSize), FIELD(globalStrengthMultiplier), FIELD(sculptWithoutZones),
                FIELD(sculptOutsideZones), FIELD(loadingCanvas), FIELD(loadingCanvasRotationOffset),
                FIELD(loadingCanvasNormalOffset), FIELD(loadingCanvasRotationSlerp), FIELD(loading),
                FIELD(loadingDuration), FIELD(showLoadingCanvasToolDist), FIELD(minZoneActivationTimeToShowLoading),
                FIELD(modificationToSensitivity), FIELD(sensitivityLerp), FIELD(bouncePunch),
                FIELD(bouncePunchDuration), FIELD(bouncePunchElasticity), FIELD(bouncePunchVibrato),
                FIELD(deselectZoneOnRelease), FIELD(rayStartOffset), FIELD(sculptableMesh), FIELD(canSculpt),
                FIELD(zoneSnapDist), FIELD(zoneSnapeDistOutside), FIELD(tools), FIELD(zones), FIELD(rotateOnDrag),
                FIELD(DEBUGDrawGizmos))

 public:
  // Brush radius in VP units while no zone is active.
  float brushSize = 0.05f;
  float globalStrengthMultiplier = 1.0f;
  // The ring starts, fills and shows without regard to zones.
  bool sculptWithoutZones = true;
  // One-step molding: strokes run at once; the ring shows the active zone's progress.
  bool sculptOutsideZones = false;
  engine::Ref<engine::Canvas> loadingCanvas;
  engine::Vector3 loadingCanvasRotationOffset{0.0f};
  float loadingCanvasNormalOffset = 0.01f;
  float loadingCanvasRotationSlerp = 0.25f;
  // The ring: a filled image.
  engine::Ref<engine::Image> loading;
  float loadingDuration = 0.75f;
  float showLoadingCanvasToolDist = 0.25f;
  float minZoneActivationTimeToShowLoading = 0.5f;
  // A stroke's total weight change to a factor on the drag sensitivity.
  engine::AnimationCurve modificationToSensitivity;
  float sensitivityLerp = 0.1f;
  engine::Vector3 bouncePunch{0.2f, 0.2f, 0.2f};
  float bouncePunchDuration = 0.2f;
  float bouncePunchElasticity = 0.5f;
  int bouncePunchVibrato = 5;
  bool deselectZoneOnRelease = false;
  // The ray starts this far behind the tip, against its up axis.
  float rayStartOffset = 0.1f;
  engine::Ref<SculptableMesh> sculptableMesh;
  bool canSculpt = true;
  // Zone pick-up radius, fractions of the screen width.
  float zoneSnapDist = 0.2f;
  float zoneSnapeDistOutside = 0.1f;
  std::vector<Tool> tools;
  std::vector<SculptZone> zones;
  engine::Ref<RotateOnDragBase> rotateOnDrag;
  bool DEBUGDrawGizmos = false;

  static inline engine::Event<SculptZone*> OnZoneActivated;
  static inline engine::Event<SculptZone*> OnZoneFinished;
  static inline engine::Event<SculptZone*> OnStartLoadingZone;
  static inline engine::Event<SculptableBrush*> OnGlobalFinishedZones;
  static inline engine::Event<SculptZone*, float> OnSculpting;
  engine::Event<> OnFinishedZones;

  SculptableBrush() = default;
  SculptableBrush(const SculptableBrush& other) = default;

  void Init(bool initRotateOnDrag);
  // Null selects nothing (and hides every tool).
  void SelectTool(Tool* tool, bool force);
  Tool* GetSelectedTool();
  SculptZone* GetActiveZone();
  void OnDragged();
  void Reset();
  void ResetDrags();
  void ResetLoading(bool keepLoadingCanvasEnabled);
  void BounceTool(float delay);

  void InstantiateSculptZones();
  void DestroySculptZonesInstances();
  static engine::Vector3 Mirror(const engine::Vector3& v, bool mirror) {
    return mirror ? engine::Vector3(-v.x, v.y, v.z) : v;
  }
  SculptZone* FindClosestZone(const engine::Vector3& point);
  void ActivateZone(SculptZone* zone);
  bool areAllZonesFinished() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void SetDragSensitivity(float sensitivity);
  void SetLoadingCanvasVisible(bool visible);
  float LoadingFill() const;
  void SetLoadingFill(float fill);
  int EnabledZoneCount() const;

  engine::Ref<SphericalDrag> sphericalDrag;
  // Indices into tools and zones (-1: none), so that a copy of the brush
  // points into its own lists.
  int toolIndex = -1;
  int activeZoneIndex = -1;
  float startLoadingTime = 0.0f;
  float lastActivatedZoneTime = 0.0f;
  engine::Vector3 lastBrushPosition{0.0f};
  bool moveToImpactMovedThisFrame = false;
  engine::Ref<engine::Transform> defaultDragCenter;
  float defaultDragSensitivity = 5.0f;
  SphericalDrag::Settings* defaultDragSettings = nullptr;
  engine::Ref<engine::Object> defaultDragSettingsOwner;
  RotateOnDrag::Settings* defaultRotateSettings = nullptr;
  engine::Ref<engine::Object> defaultRotateSettingsOwner;
  bool defaultSculptWithoutZones = true;
  bool initialized = false;
  // The start-loading notice went out for the current fill.
  bool loadingNoticeSent = false;
  // "no tool selected" was logged since the last selection.
  bool loggedNoTool = false;
};
