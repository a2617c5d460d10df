// Game::MoldingStep: the crafting step in which the player shapes the model
// with the sculpt brush acting on its sculptable mesh. The level decides
// which of the brush's sculpt zones are on and where they sit; the step
// completes by itself once the mesh has reached its completion ratio of the
// target shape. In the two-tool form the brush changes to a second tool, with
// its own camera pose, once every zone is done. With `moldTag` set it molds
// only the mesh under the snap point of that tag, once something sits there.
#pragma once

#include <string>

#include "engine/anim/ease.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "game/camera_pose.h"
#include "game/step.h"
#include "sculpt/rotate_on_drag.h"
#include "sculpt/sculptable_brush.h"
#include "sculpt/sculptable_mesh.h"

namespace Game {

class MoldingStep : public Step {
  ENGINE_COMPONENT(MoldingStep)
  ENGINE_FIELDS(MoldingStep, FIELD_BASE(Step), FIELD(moldTag), FIELD(sculptableBrush),
                FIELD(deformationMetricMultiplier), FIELD(tool2Camera), FIELD(tool2CameraBlendDuration),
                FIELD(tool2CameraEase), FIELD(tool2CameraDelay), FIELD(tool2Settings), FIELD(tool2AppearOffset),
                FIELD(tool2AppearDuration), FIELD(tool2AppearEase), FIELD(tool2AppearDelay), FIELD(tool2Tutorial),
                FIELD(bounceBrushDelay), FIELD(completionRatio), FIELD(autoFinishUpDuration), FIELD(cam))

 public:
  // Factor on every brush's strength (remote "moldstrength").
  static inline float MoldingStrengthScale = 1.4f;
  // The brush sculpts anywhere on the mesh and the second tool never enters
  // (remote "moldonestep").
  static inline bool OneStepMolding = true;

  // When set, only the mesh under the snap point with this tag is molded.
  std::string moldTag;
  engine::Ref<SculptableBrush> sculptableBrush;
  // The mesh's total deformation to a strength factor of every tool.
  engine::AnimationCurve deformationMetricMultiplier;
  CameraSettings tool2Camera;
  float tool2CameraBlendDuration = 0.5f;
  engine::Ease tool2CameraEase = engine::Ease::OutQuad;
  float tool2CameraDelay = 0.5f;
  RotateOnDrag::Settings tool2Settings;
  engine::Vector3 tool2AppearOffset{1.0f, 0.0f, 0.0f};
  float tool2AppearDuration = 0.5f;
  engine::Ease tool2AppearEase = engine::Ease::OutBack;
  float tool2AppearDelay = 0.5f;
  engine::Ref<engine::GameObject> tool2Tutorial;
  float bounceBrushDelay = 0.4f;
  // Mesh progression at which the step is complete.
  float completionRatio = 0.95f;
  // Seconds of the mesh's finishing morph.
  float autoFinishUpDuration = 0.6f;
  // The camera the step moves (the main camera when unset).
  engine::Ref<engine::Camera> cam;

  MoldingStep() { scoringType = ScoringType::Ressemblance; }
  MoldingStep(const MoldingStep& other) = default;

  void InitWith(Level* level, const Level::Override* levelOverride, engine::GameObject* root) override;
  float GetProgression() override;
  int GetScore() override;
  void Complete() override;
  void CameraBlendDone() override;
  bool AcceptsActivation(engine::GameObject* root) override;
  bool GoesAutomaticallyToNextStep() override { return true; }
  void Reset() override;

  void SetupLevelZones();
  void OnMeshModified();
  void OnFinishedZones();
  void ShowTool2();

  SculptableMesh* GetSculptableMesh() const { return sculptableMesh.get(); }
  float GetRawProgression() const { return progression; }

  void Awake() override;

 private:
  void CaptureBrushValues();

  float progression = 0.0f;
  CameraSettings defaultSettings;
  RotateOnDrag::Settings* defaultRotateOnDragSettings = nullptr;
  engine::Ref<engine::Object> defaultRotateOnDragSettingsOwner;
  engine::Ref<SculptableMesh> sculptableMesh;
  // The model could not be molded (no mesh, or a bad one): the step lets the
  // level go on without rating it.
  bool cannotMold = false;
  // The brush's size, strength and tool strengths as authored, taken once,
  // so that initialising the step again does not compound the level's factors.
  bool brushValuesCaptured = false;
  float baseBrushSize = 0.05f;
  float baseGlobalStrengthMultiplier = 1.0f;
  std::vector<float> baseToolMaxStrengths;
};

}  // namespace Game
