/*
 * Runs the sculpting step. InitWith scales the brush for the level, finds the mesh and subscribes
 * to mesh changes and to the brush's finished zones. OnMeshModified copies the mesh's progression
 * until it reaches the completion ratio, then starts the finishing morph and turns the brush off.
 * With OneStepMolding off, finishing the zones leads to the second tool by way of a camera tween.
 * A set-up failure sets cannotMold, which makes GetProgression report 1 and GetScore report -1.
 */
#include "steps/molding_step.h"

#include <cmath>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "game/camera_blend.h"
#include "steps/snap_receiver.h"

namespace Game {

namespace {

SnapReceiver* FirstReceiverTagged(engine::GameObject* root, const std::string& tag) {
  if (!root) return nullptr;
  for (SnapReceiver* r : root->GetComponentsInChildren<SnapReceiver>(true))
    if (r->snapTag == tag) return r;
  return nullptr;
}

}  // namespace

void MoldingStep::Awake() { CaptureBrushValues(); }

void MoldingStep::CaptureBrushValues() {
  // InitWith calls this too, which covers a brush that was still unset in Awake. The strengths are
  // stored in tool order, and InitWith pairs them with the tools by index.
  if (brushValuesCaptured || !sculptableBrush) return;
  brushValuesCaptured = true;
  baseBrushSize = sculptableBrush->brushSize;
  baseGlobalStrengthMultiplier = sculptableBrush->globalStrengthMultiplier;
  baseToolMaxStrengths.clear();
  for (const SculptableBrush::Tool& t : sculptableBrush->tools) baseToolMaxStrengths.push_back(t.brushMaxStrength);
}

bool MoldingStep::AcceptsActivation(engine::GameObject* modelRoot) {
  if (moldTag.empty()) return true;
  // Only the first receiver with the tag counts, even if a later one is taken. InitWith uses the
  // same lookup, so the receiver tested here is the one whose mesh gets molded.
  SnapReceiver* r = FirstReceiverTagged(modelRoot, moldTag);
  return r && r->isTaken();
}

void MoldingStep::SetupLevelZones() {
  if (!sculptableBrush || sculptableBrush->zones.empty()) return;
  const Level::PartInfo* part = level ? level->GetPart(BodyPart::Head) : nullptr;
  const std::string stepName = gameObject()->name();
  if (!part || part->sculptZones.empty())
    engine::Debug::LogError("MoldingStep: " + stepName + ": the level " + (level ? level->name() : std::string("(none)")) +
                            " has no sculpt zones for its Head part; every zone is off");
  std::vector<SculptableBrush::SculptZone>& zones = sculptableBrush->zones;
  for (std::size_t z = 0; z < zones.size(); ++z) {
    SculptableBrush::SculptZone& zone = zones[z];
    const Level::SculptZone* match = nullptr;
    if (part)
      for (const Level::SculptZone& l : part->sculptZones)
        if (l.tag == zone.tag) {
          // The first level zone with the tag wins, so brush zones that share a tag all get the
          // same offset.
          match = &l;
          break;
        }
    if (!match) {
      zone.enabled = false;
      continue;
    }
    // Counts the earlier zones with the same tag. With three zones of one tag and two receivers, i
    // runs 0, 1, 2 against n = 2, so the first two are on and the third is off. An empty tag finds
    // no receivers, so its zones stay off.
    int i = 0;
    for (std::size_t k = 0; k < z; ++k) i += zones[k].tag == zone.tag ? 1 : 0;
    const int n = static_cast<int>(SnapReceiver::FindSnapReceivers(root.get(), zone.tag).size());
    // The test on i logs a missing receiver once per tag, not again for each zone that shares it.
    if (n == 0 && i == 0)
      engine::Debug::LogError("MoldingStep: " + stepName + ": sculpt zone tag " + zone.tag +
                              " has no snap receiver on " + (root ? root->name() : std::string("(no model)")));
    zone.enabled = i < n;
    if (zone.enabled) zone.localPosition = match->offset;
  }
}

void MoldingStep::InitWith(Level* newLevel, const Level::Override* newOverride, engine::GameObject* newRoot) {
  Step::InitWith(newLevel, newOverride, newRoot);
  if (!cam) cam = engine::Camera::main();
  // The pose Clear goes back to, until the sequencer's blend into this step
  // ends and gives a better one.
  if (cam) defaultSettings = CameraBlender::CaptureSettings(cam.get());
  progression = 0.0f;
  cannotMold = false;
  defaultRotateOnDragSettings = rotateOnDrag ? rotateOnDrag->sharedSettings() : nullptr;
  defaultRotateOnDragSettingsOwner = rotateOnDrag ? rotateOnDrag->sharedSettingsOwner() : nullptr;

  // Must come before the tool is chosen below, because that choice reads which zones are enabled.
  SetupLevelZones();

  SculptableBrush* brush = sculptableBrush.get();
  if (!brush) {
    engine::Debug::LogError("MoldingStep: " + gameObject()->name() + " has no sculptable brush");
    cannotMold = true;
    return;
  }
  CaptureBrushValues();
  brush->canSculpt = true;
  brush->sculptOutsideZones = OneStepMolding;
  const float moldingScale = level ? level->moldingScale : 1.0f;
  const float moldingStrength = level ? level->moldingStrengthScale : 1.0f;
  // Scaled from the captured value, not the current one: a base of 0.05 with a level scale of 2
  // gives 0.1 however often the step is initialised.
  brush->brushSize = baseBrushSize * moldingScale;
  brush->globalStrengthMultiplier = baseGlobalStrengthMultiplier * moldingStrength * MoldingStrengthScale;
  brush->rotateOnDrag = rotateOnDrag;

  SculptableMesh* mesh = nullptr;
  if (moldTag.empty()) {
    mesh = root ? root->GetComponentInChildren<SculptableMesh>(true) : nullptr;
  } else if (SnapReceiver* r = FirstReceiverTagged(root.get(), moldTag)) {
    mesh = r->GetComponentInChildren<SculptableMesh>(true);
  } else {
    engine::Debug::LogError("Couldn't find tag to mold: " + moldTag + " in: " + gameObject()->name() +
                            " is it forced placed a previous step?");
  }
  if (!mesh) {
    engine::Debug::LogError("Couldn't find sculptable mesh for step: " + gameObject()->name());
    cannotMold = true;
    return;
  }
  // When a new InitWith finds a different mesh, the old one must be let go, or its changes would
  // still drive this step's progression.
  if (sculptableMesh && sculptableMesh.get() != mesh)
    sculptableMesh->OnMeshModified.Remove(this, &MoldingStep::OnMeshModified);
  sculptableMesh = mesh;
  brush->sculptableMesh = mesh;
  if (!mesh->Prepare()) {
    // Logged by the mesh; the level goes on past this step.
    cannotMold = true;
    return;
  }
  // Removing first leaves a single subscription after a repeated InitWith.
  mesh->OnMeshModified.Remove(this, &MoldingStep::OnMeshModified);
  mesh->OnMeshModified.Add(this, &MoldingStep::OnMeshModified);

  // A curve of length 0 or 1 leaves the tools as they are. Otherwise one factor goes to every
  // tool: if the curve gives 1.5, a captured maximum of 2 becomes 3. A tool beyond the captured
  // list uses its current maximum as the base.
  if (deformationMetricMultiplier.length() > 1) {
    const float m = deformationMetricMultiplier.Evaluate(mesh->GetTotalDeformationMetric());
    for (std::size_t t = 0; t < brush->tools.size(); ++t) {
      brush->tools[t].brushStrengthMultiplier = m;
      const float base = t < baseToolMaxStrengths.size() ? baseToolMaxStrengths[t] : brush->tools[t].brushMaxStrength;
      brush->tools[t].brushMaxStrength = base * m;
    }
  }

  brush->OnFinishedZones.Remove(this, &MoldingStep::OnFinishedZones);
  brush->OnFinishedZones.Add(this, &MoldingStep::OnFinishedZones);

  if (!brush->tools.empty()) {
    bool anyZoneOn = false;
    for (const SculptableBrush::SculptZone& z : brush->zones) anyZoneOn = anyZoneOn || z.enabled;
    // The first tool starts only when there is a second one to follow and some zone is on. With no
    // zone on, the last tool starts at once; with a single tool, front and back are the same.
    SculptableBrush::Tool* chosen =
        brush->tools.size() > 1 && anyZoneOn ? &brush->tools.front() : &brush->tools.back();
    brush->SelectTool(chosen, true);
  }
  brush->Init(false);
  brush->BounceTool(bounceBrushDelay);
}

float MoldingStep::GetProgression() {
  if (cannotMold) return 1.0f;
  // Held just under 1 while the mesh morphs, although OnMeshModified has already set progression
  // to 1, so the step does not read as finished too early.
  if (sculptableMesh && sculptableMesh->isFinishingUp()) return 0.99999f;
  // A ratio of zero cannot be divided by, so here any progress at all counts as done.
  if (completionRatio <= 0.0f) return progression > 0.0f ? 1.0f : 0.0f;
  // With a ratio of 0.95, a raw progression of 0.475 reads as 0.5.
  return engine::Mathf::Clamp01(progression / completionRatio);
}

int MoldingStep::GetScore() {
  // -1 means there is nothing to rate, which differs from a score of 0. A finished shape has
  // progression 1, giving 99.9999 below, which rounds up to 100.
  if (!wasEnabled || cannotMold) return -1;
  // Up to the next whole number; a hair of float error (0.07 * 100 is
  // 7.0000005 in floats) does not add a point.
  return static_cast<int>(std::ceil(static_cast<double>(progression) * 100.0 - 1e-4));
}

void MoldingStep::Complete() {
  Step::Complete();
  if (sculptableBrush) sculptableBrush->canSculpt = false;
  // From here on mesh changes no longer move progression, so the score logged below does not
  // drift.
  if (sculptableMesh) sculptableMesh->OnMeshModified.Remove(this, &MoldingStep::OnMeshModified);
  engine::Debug::Log("Molding step " + gameObject()->name() + " complete: score " + std::to_string(GetScore()));
}

void MoldingStep::CameraBlendDone() {
  // Replaces the pose taken in InitWith. Reset returns to it, and the blend to the second tool's
  // camera starts from it.
  if (cam) CameraBlender::CaptureSettings(cam.get(), &defaultSettings);
}

void MoldingStep::OnMeshModified() {
  // Once progression is 1, further changes are ignored, so FinishUp is not started twice and the
  // morph cannot lower the value.
  if (progression >= 1.0f || !sculptableMesh) return;
  progression = sculptableMesh->GetProgression();
  if (progression < completionRatio) return;
  // Passing the ratio counts as a full shape: at 0.95, a mesh that reaches 0.96 is recorded as 1
  // and scores 100.
  progression = 1.0f;
  sculptableMesh->FinishUp(autoFinishUpDuration);
  if (sculptableBrush) sculptableBrush->set_enabled(false);
  engine::Debug::Log("Molding step " + gameObject()->name() + ": the item is shaped, finishing up");
}

void MoldingStep::OnFinishedZones() {
  if (OneStepMolding || !sculptableBrush) return;
  SculptableBrush* brush = sculptableBrush.get();
  const bool hasTool2 = brush->tools.size() > 1;
  if (hasTool2) {
    brush->SelectTool(&brush->tools[1], false);
    // The second tool is already selected but stays hidden until the camera has arrived and
    // ShowTool2 runs.
    brush->tools[1].SetVisible(false);
  }
  brush->sculptWithoutZones = true;
  brush->ResetDrags();
  if (rotateOnDrag) rotateOnDrag->SetSettings(&tool2Settings, this);
  if (!hasTool2) return;
  const CameraSettings from = defaultSettings;
  const CameraSettings to = tool2Camera;
  engine::Ref<engine::Camera> moved = cam;
  // The lambda holds copies of both poses because it outlives this call, and checks the camera at
  // each step. With the default values the blend waits 0.5 seconds and lasts 0.5, so ShowTool2
  // runs after about one second. The target is this transform, which is how Reset finds the tween.
  engine::Tweens::Float(0.0f, 1.0f, tool2CameraBlendDuration,
                        [moved, from, to](float t) {
                          if (moved) CameraBlender::LerpSettings(from, to, moved.get(), t);
                        })
      .SetDelay(tool2CameraDelay)
      .SetEase(tool2CameraEase)
      .SetTarget(transform())
      .OnComplete([this] {
        if (sculptableBrush) sculptableBrush->BounceTool(bounceBrushDelay);
        ShowTool2();
      });
}

void MoldingStep::ShowTool2() {
  if (!sculptableBrush || sculptableBrush->tools.size() < 2) return;
  SculptableBrush::Tool& second = sculptableBrush->tools[1];
  second.SetVisible(true);
  if (second.tip) {
    engine::Transform* tip = second.tip->transform();
    const engine::Vector3 place = tip->position();
    // The tip jumps to the offset place at once, waits there for the delay, then slides home. With
    // an offset of (1, 0, 0), a tip at (2, 0, 0) starts from (3, 0, 0).
    tip->set_position(place + tool2AppearOffset);
    engine::Tweens::DOMove(tip, place, tool2AppearDuration)
        .SetEase(tool2AppearEase)
        .SetDelay(tool2AppearDelay)
        .SetTarget(transform());
  }
  if (tool2Tutorial) tool2Tutorial->SetActive(true);
}

void MoldingStep::Reset() {
  // Tweens are finished before anything is restored; a camera blend still running would overwrite
  // the pose applied below.
  engine::Tweens::Complete(transform());
  progression = 0.0f;
  if (cam) CameraBlender::ApplySettings(defaultSettings, cam.get(), false);
  if (rotateOnDrag) {
    // Undoes the switch to tool2Settings made in OnFinishedZones, using the settings and owner
    // remembered by InitWith.
    rotateOnDrag->SetSettings(defaultRotateOnDragSettings, defaultRotateOnDragSettingsOwner.get());
    rotateOnDrag->Reset(false);
  }
  if (SculptableBrush* brush = sculptableBrush.get()) {
    brush->Reset();
    if (!brush->tools.empty()) brush->SelectTool(&brush->tools.front(), false);
    brush->BounceTool(0.0f);
  }
  CallResetCallback();
}

}  // namespace Game
