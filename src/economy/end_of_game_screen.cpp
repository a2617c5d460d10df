/*
 * Plays a level's results from the rating through to the payout and the next load. Enabling the
 * screen starts one coroutine that rates the steps, picks the reward, fills the bars, shows the
 * stars, takes the polaroid, runs the unlock and reports the outcome to GameManager. Claiming runs
 * beside it, from button, ad and popup callbacks that meet in OnTapClaim, which pays and schedules
 * the load. An empty reward means a failed level or a dry run. The callbacks share sequenceId,
 * claimed and videoPending to refuse late or repeated claims, and OnDisable gives back the
 * cameras, the texture and the raycaster.
 */
#include "economy/end_of_game_screen.h"

#include <algorithm>

#include "economy/polaroids_manager.h"
#include "economy/rating_evaluator.h"
#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/player_prefs.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "game/ad_handler.h"
#include "game/camera_blend.h"
#include "game/customers.h"
#include "game/game_manager.h"
#include "game/text_format.h"
#include "sculpt/auto_zoom_camera.h"
#include "sculpt/mesh_helper.h"
#include "sculpt/sculptable_mesh.h"
#include "support/pause/pause.h"

namespace Game {

namespace {

// Null is accepted, so optional references of the screen can be passed without a check at the
// call.
void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// Switches the whole game object that carries the component, not just the component.
void SetActive(engine::Component* component, bool active) {
  if (component) component->gameObject()->SetActive(active);
}

// True only in the frame of the release, so a caller must ask in that very frame or miss it.
bool ReleasedThisFrame() { return engine::Input::GetMouseButtonUp(0); }

}  // namespace

// --- lifecycle ---

void EndOfGameScreen::Awake() {
  // -1 means that no star count is forced. Setting it here discards a value given before Awake.
  DEBUGForceNumStars = -1;
  raycaster = gameObject()->GetComponentInParent<engine::GraphicRaycaster>(true);
  if (claim) claim->onClick().AddListener([this] { OnTapClaim(1); }, this);
  if (claimRV) claimRV->onClick().AddListener(this, &EndOfGameScreen::OnClaimRV);
  if (continueButton) continueButton->onClick().AddListener(this, &EndOfGameScreen::OnTapContinue);
  // Remembered because ShowPolaroid detaches the camera, and OnDisable has to hang it back here.
  polaroidCameraParent = polaroidCamera ? polaroidCamera->transform()->parent() : nullptr;
}

void EndOfGameScreen::OnEnable() {
  // The new number makes callbacks of an earlier showing stale; OnRewardedVideoDone compares it
  // with the one captured when the video began.
  ++sequenceId;
  claimed = false;
  videoPending = false;
  StartCoroutine(VictoryCR());
}

void EndOfGameScreen::OnDisable() {
  // First of all: nothing below may close the popup while it can still claim.
  if (giftDistributionPopup) giftDistributionPopup->OnDisabled.Remove(this, &EndOfGameScreen::OnAfterGift);
  ++sequenceId;  // a video that ends later pays nothing
  videoPending = false;
  engine::Tweens::Complete(transform());
  // Also drops a pending LoadNextLevelInvoke, so closing the screen during the claim delay cancels
  // that load.
  CancelInvoke();
  StopAllCoroutines();
  // The gauge's wait may have been cut short with the canvas's input off.
  SetRaycaster(true);
  if (polaroidCamera) {
    // The camera and the image let go of the texture before shot.texture.reset() destroys it.
    polaroidCamera->set_targetTexture(nullptr);
    // At quit the old parent may be on its way out: then there is nothing to go back to.
    engine::Transform* parent = polaroidCameraParent.get();
    if (polaroidCameraDetached && !polaroidCamera->gameObject()->beingDestroyed() &&
        !(parent && parent->gameObject()->beingDestroyed()))
      polaroidCamera->transform()->SetParent(parent);
  }
  polaroidCameraDetached = false;
  if (polaroidImage) polaroidImage->set_texture(nullptr);
  shot.texture.reset();
  // mainCam is set only once ShowPolaroid has stored the mask, so a screen closed earlier leaves
  // the main camera alone. Clearing it afterwards keeps an old mask from being applied again.
  if (mainCam) mainCam->set_cullingMask(mainCamCullingMask);
  mainCam = nullptr;
  reward.reset();
}

Customers* EndOfGameScreen::GetCustomers() const {
  return GameManager::inst ? GameManager::inst->GetCustomers() : nullptr;
}

void EndOfGameScreen::SetRaycaster(bool on) {
  if (raycaster) raycaster->set_enabled(on);
}

void EndOfGameScreen::SetClaimInteractable(bool interactable) {
  if (claim) claim->set_interactable(interactable);
  if (claimRV) claimRV->set_interactable(interactable);
}

// An earlier tween on the target is completed first, so the new punch starts from the rest scale
// and not from a half-punched one.
void EndOfGameScreen::Punch(engine::GameObject* target, const engine::Vector3& punch, float duration, int vibrato,
                            float elasticity, float delay) {
  if (!target) return;
  engine::Tweens::Complete(target->transform());
  engine::Tweens::DOPunchScale(target->transform(), punch, duration, vibrato, elasticity).SetDelay(delay);
}

// --- the results sequence ---

engine::Routine EndOfGameScreen::VictoryCR() {
  // A null manager or null steps is allowed: the rating is then 0 stars with three empty bars, and
  // the sequence still runs.
  GameManager* manager = GameManager::inst.get();
  Steps* steps = manager ? manager->GetSteps() : nullptr;

  unlockReward = nullptr;
  RatingWidget* bars[3] = {ressemblance.get(), art.get(), color.get()};
  for (RatingWidget* bar : bars)
    if (bar) bar->Reset();
  SetActive(giftDistributionPopup.get(), false);
  for (const auto& star : stars) SetActive(star.get(), false);
  SetActive(polaroid.get(), false);
  SetActive(continueButton.get(), false);
  SetActive(claimRV.get(), false);
  SetActive(retryCannotCollect.get(), false);
  SetClaimInteractable(true);

  float values[3] = {0.0f, 0.0f, 0.0f};
  // Evaluate fills the values in the order of the bars array, so values[i] belongs to bars[i]. The
  // two orders must change together.
  numStars = steps ? RatingEvaluator::Evaluate(steps, values[0], values[1], values[2]) : 0;
  // Replaces only the star count; the bars still show the evaluated values.
  if (DEBUGForceNumStars != -1) numStars = DEBUGForceNumStars;

  // Has to follow the final star count, which selects the reward. The texts and the VIP line below
  // then depend on whether a reward exists.
  ComputeReward();
  SetActive(rewardAmountGroup.get(), false);
  const GameManager::LevelData* levelData = manager ? manager->GetLevelData() : nullptr;
  const bool vipLevel = levelData && levelData->vip;
  if (reward && rewardAmount) rewardAmount->set_text(FormatGlobalText(rewardAmountFormatting, reward->quantity));
  // A VIP line without a reward to go with it would promise a bonus that is never paid.
  SetActive(vip.get(), reward && vipLevel);
  if (reward && vipLevel && vipRewardText) vipRewardText->set_text(FormatGlobalText(vipRewardFormatting, vipReward));

  // Levels count from 0 inside and from 1 on screen: loaded level 4 is shown as 5.
  const int loadedLevel = manager ? manager->GetLoadedLevel() : 0;
  if (levelComplete)
    levelComplete->set_text(
        FormatGlobalText(reward ? levelCompleteTextFormatting : levelFailedTextFormatting, loadedLevel + 1));

  if (Customers* customers = GetCustomers()) {
    customers->Finish(steps ? steps->root.get() : nullptr, numStars);
    customers->ShowCustomerEmotion(true);
  }

  bool skipped = false;
  int barsStarted = 0;
  co_await WaitUnlessUserTouchesScreenCR(waitBeforeFills, true);
  for (int i = 0; i < 3; ++i) {
    // A tap during the wait above ends it in the release frame, so the release is still visible
    // here and skips the remaining bars.
    if (ReleasedThisFrame()) {
      skipped = true;
      break;
    }
    // Fill returns how long its animation takes, which the wait below adds to the pause between
    // bars. A missing bar counts as 0 seconds.
    const float duration = bars[i] ? bars[i]->Fill(values[i], false) : 0.0f;
    barsStarted = i + 1;
    co_await WaitUnlessUserTouchesScreenCR(duration + waitBetweenFills, true);
  }
  // The loop looks for a release only before a bar, so one that ended the last bar's wait is
  // caught here.
  if (!skipped && ReleasedThisFrame()) skipped = true;

  // The count is limited to the stars the screen has, which keeps the indexing in range: 3 stars
  // earned with 2 objects assigned shows 2.
  const int shownStars = std::clamp(numStars, 0, static_cast<int>(stars.size()));
  if (!skipped) {
    co_await engine::WaitForSeconds(starsDelay);
    for (int i = 0; i < shownStars; ++i) {
      engine::GameObject* star = stars[static_cast<std::size_t>(i)].get();
      SetActive(star, true);
      // Raised with an index from 0, and also for an empty slot, since the null check comes later.
      // The skipped path shows its stars without raising it.
      OnStar.Raise(i);
      co_await engine::WaitForSeconds(starPunchDelay);
      if (!star) continue;
      engine::Tween punch = engine::Tweens::DOPunchScale(star->transform(), starPunchScale, starPunchScaleDuration,
                                                          starPunchScaleVibrato, starPunchScaleElasticity);
      while (punch.IsPlaying()) co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds(showPolaroidDelay);
  } else {
    // Bars already started keep their own animation. With a tap during the second bar's wait,
    // barsStarted is 2 and only bars[2] is filled here.
    for (int i = barsStarted; i < 3; ++i)
      if (bars[i]) bars[i]->Fill(values[i], true);
    for (int i = 0; i < shownStars; ++i) SetActive(stars[static_cast<std::size_t>(i)].get(), true);
  }

  ShowPolaroid();
  // The outcome is reported after the unlock animation, but not after the gift: ShowUnlockCR
  // returns as soon as the popup is open.
  co_await ShowUnlockCR();
  Outcome();
}

void EndOfGameScreen::Outcome() {
  GameManager* manager = GameManager::inst.get();
  if (!manager) return;
  // A dry run never has a reward, so success is read from the stars here and from the reward in
  // the branches below.
  if (manager->isDryRun()) {
    SetActive(continueButton.get(), true);
    if (numStars > 0)
      manager->LevelCompleted();
    else
      manager->LevelFailed();
  } else if (reward) {
    manager->LevelCompleted();
  } else {
    SetActive(retryCannotCollect.get(), true);
    manager->LevelFailed();
  }
}

// Waits howLong seconds or until a tap. A pause or a button already held is waited out first and
// does not count towards the time. With waitForUp the press alone does not end it: in a 2 second
// wait, a press at 0.5 and a release at 0.8 end it at 0.8, while a hold past 2 ends it at 2 with
// no release for the caller to see.
engine::Routine EndOfGameScreen::WaitUnlessUserTouchesScreenCR(float howLong, bool waitForUp) {
  while (Pause::isPaused() || engine::Input::GetMouseButton(0)) co_await engine::NextFrame{};
  const float start = engine::Time::time();
  const auto timeLeft = [&] { return engine::Time::time() - start < howLong; };
  bool pressed = engine::Input::GetMouseButtonDown(0);
  while (!pressed && timeLeft()) {
    co_await engine::NextFrame{};
    pressed = engine::Input::GetMouseButtonDown(0);
  }
  if (!pressed || !waitForUp) co_return;
  // The release ends the wait in its own frame, where the caller looks for it.
  while (!engine::Input::GetMouseButtonUp(0) && timeLeft()) co_await engine::NextFrame{};
}

// --- reward ---

void EndOfGameScreen::ComputeReward() {
  // Starts from no reward, and 0 stars or a dry run leave it so. The other methods test that
  // emptiness to refuse a claim.
  reward.reset();
  vipReward = 0;
  GameManager* manager = GameManager::inst.get();
  if (manager && manager->isDryRun()) return;
  // A clone is taken because OnTapClaim overwrites the quantity, and the configured reward must
  // keep its own for the next showing.
  if (numStars >= 3)
    reward = threeStarsReward.Clone();
  else if (numStars == 2)
    reward = twoStarsReward.Clone();
  else if (numStars == 1)
    reward = oneStarReward.Clone();
  const GameManager::LevelData* levelData = manager ? manager->GetLevelData() : nullptr;
  if (levelData && levelData->vip) vipReward = ComputeVipReward();
}

// The bonus is seeded by the level, so replaying a level offers the same amount while the limits
// stay the same. Level 4 gives the seed 4 * 13 + 457 = 509. The generator's state is put back
// afterwards, so other random draws are not disturbed.
int EndOfGameScreen::ComputeVipReward() {
  const int level = GameManager::inst ? GameManager::inst->GetLoadedLevel() : 0;
  const engine::Random::State saved = engine::Random::state();
  engine::Random::InitState(level * 13 + 457);
  // The upper end of an integer range is excluded, so the + 1 lets vipRewardMax itself be drawn.
  const int bonus = engine::Random::Range(vipRewardMin, vipRewardMax + 1);
  engine::Random::set_state(saved);
  return bonus;
}

// --- polaroid ---

void EndOfGameScreen::ShowPolaroid() {
  GameManager* manager = GameManager::inst.get();
  Level* level = manager ? manager->GetLevel() : nullptr;
  Customers* customers = GetCustomers();
  engine::GameObject* resultRoot = customers ? customers->GetResultRoot() : nullptr;

  SetActive(polaroid.get(), true);
  if (polaroidDisablesMainCamRender && customers) customers->Freeze(false, true);

  if (polaroidFx && resultRoot)
    if (auto* mesh = resultRoot->GetComponentInChildren<SculptableMesh>(true))
      if (mesh->center) polaroidFx->focusTarget = mesh->center;

  // Exactly one of the two is shown, chosen by displayNotepad. When either is unassigned or there
  // is no level, both keep their present state.
  if (polaroidPortrait && polaroidInstructions && level) {
    if (level->displayNotepad) {
      SetActive(polaroidPortrait.get(), false);
      SetActive(polaroidInstructions.get(), true);
      polaroidInstructions->SetInstructions(level->todo);
      if (auto* pictured = polaroidInstructions->gameObject()->GetComponentInChildren<Portrait>(true))
        pictured->InitWith(level->portrait.get(), level->portraitBorderColor);
    } else {
      SetActive(polaroidPortrait.get(), true);
      polaroidPortrait->InitWith(level->portrait.get(), level->portraitBorderColor);
      SetActive(polaroidInstructions.get(), false);
    }
  }

  if (engine::Camera* cam = polaroidCamera.get()) {
    engine::Transform* camTransform = cam->transform();
    // The camera leaves its parent but keeps its place in the world. The flag tells OnDisable that
    // there is a parent to restore.
    camTransform->SetParent(nullptr, true);
    polaroidCameraDetached = true;
    CameraBlender::ApplySettings(polaroidCameraSettings, cam, false);
    SculptableMesh* mesh = resultRoot ? resultRoot->GetComponentInChildren<SculptableMesh>(false) : nullptr;
    engine::Transform* item = mesh ? mesh->transform()->parent() : nullptr;
    if (item) {
      engine::Bounds bounds;
      // GetFov also fills bounds, whose centre the camera then looks at. Without a sculpted item,
      // the applied settings decide both view and angle.
      const float fov = AutoZoomCamera::GetFov(cam, item, false, true, bounds, polaroidAutoZoomLayers);
      cam->set_fieldOfView(fov + polaroidCameraFovAdd);
      camTransform->LookAt(bounds.center);
    }
    // Comes after LookAt, which would overwrite the offset. Multiplying from the left turns the
    // camera about the world axes, not its own.
    camTransform->set_rotation(engine::Quat::Euler(polaroidCameraRotationOffset) * camTransform->rotation());
    camTransform->set_localScale(engine::Vector3(1.0f));
    // The customer is moved once the camera is aimed and before Render, so the picture shows the
    // new place.
    if (polaroidTeleportCustomer) TeleportCustomer();
    if (polaroidImage) {
      shot.texture = std::make_unique<engine::RenderTexture>(
          polaroidRenderTextureWidth, polaroidRenderTextureHeight, polaroidRenderTextureDepth);
      shot.texture->set_name("Polaroid");
      shot.texture->set_wrapMode(engine::TextureWrapMode::Clamp);
      shot.texture->Create();
      cam->set_targetTexture(shot.texture.get());
      polaroidImage->set_texture(shot.texture.get());
      // Rendered by hand so that the texture holds the picture before SavePolaroid receives it
      // below.
      cam->Render();
      if (PolaroidsManager::inst && manager)
        PolaroidsManager::inst->SavePolaroid(shot.texture.get(), manager->GetLoadedLevel(), numStars);
    }
  }

  if (engine::Camera* main = engine::Camera::main()) {
    mainCam = main;
    // Stored even when the mask is not changed below, because OnDisable writes it back whenever
    // mainCam is set.
    mainCamCullingMask = main->cullingMask();
    if (polaroidDisablesMainCamRender) main->set_cullingMask(polaroidMainCamCullingMask);
  }
  OnShowPolaroid.Raise();
}

void EndOfGameScreen::TeleportCustomer() {
  Customers* customers = GetCustomers();
  Customer* customer = customers ? customers->GetCustomer() : nullptr;
  if (!customer) return;
  const std::vector<engine::Renderer*> renderers = customer->gameObject()->GetComponentsInChildren<engine::Renderer>();
  const engine::Bounds bounds = MeshHelper::GetBoundsSLOW(renderers, true, polaroidAutoZoomLayers);
  engine::Transform* t = customer->transform();
  // Shifts by the distance between the bounds' centre and the target, so the visible middle and
  // not the pivot is placed. With the centre at x = 3, the target at 0 and the position at 2, the
  // new x is -1.
  t->set_position(t->position() + (polaroidCustomerCenterPosition - bounds.center));
  t->set_localRotation(engine::Quat::Euler(polaroidCustomerRotation));
}

// --- unlock and gift ---

engine::Routine EndOfGameScreen::ShowUnlockCR() {
  // Leads to the claim offer by one of two ways: directly at the end, or through OnAfterGift when
  // a gift popup was opened.
  GameManager* manager = GameManager::inst.get();
  if (!manager || manager->isDryRun()) co_return;
  const int c = manager->GetCurrentLevel();
  if (unlockUI && unlockUI->HasUnlockLeft(c + 1)) {
    if (numStars > 0) {
      // Input is off while the unlock animates. If the screen closes during the wait, the line
      // that turns it on again never runs, and OnDisable does it instead.
      SetRaycaster(false);
      float duration = 0.0f;
      unlockReward = unlockUI->Animate(c + 1, duration);
      co_await engine::WaitForSeconds(duration);
      SetRaycaster(true);
      if (unlockReward) {
        co_await engine::WaitForSeconds(openGiftDistributionDelay);
        if (unlockUI) unlockUI->Hide();
        if (GiftDistribution* popup = giftDistributionPopup.get()) {
          // Set before activation, so the gift is in place when the popup's enable code runs.
          popup->toGive = unlockReward;
          popup->gameObject()->SetActive(true);
          // Removing first keeps the handler from being added twice, which would run OnAfterGift
          // twice for one closing.
          popup->OnDisabled.Remove(this, &EndOfGameScreen::OnAfterGift);
          popup->OnDisabled.Add(this, &EndOfGameScreen::OnAfterGift);
          co_return;  // the claim offer comes when the popup closes
        }
        engine::Debug::LogError("No gift popup on the end screen to give: " + unlockReward->name());
      }
    } else {
      // A failed level shows the progress at c, without the step to c + 1 that a success animates.
      unlockUI->Show(c);
    }
  }
  ShowClaimRV();
}

// The handler takes itself off, so it answers one closing per gift. With DirectGift the plain
// reward is claimed at once, without offering the video.
void EndOfGameScreen::OnAfterGift() {
  if (giftDistributionPopup) giftDistributionPopup->OnDisabled.Remove(this, &EndOfGameScreen::OnAfterGift);
  if (DirectGift)
    OnTapClaim(1);
  else
    ShowClaimRV();
}

// --- claim ---

void EndOfGameScreen::ShowClaimRV() {
  // Also ends the call for failed levels, which reach this point from ShowUnlockCR without a
  // reward.
  if (!reward || claimed) return;
  SetActive(claimRV.get(), true);
  SetActive(rewardAmountGroup.get(), true);
  SetClaimInteractable(!videoPending);
  Punch(rewardAmountGroup.get(), rewardPunchScale, rewardPunchScaleDuration, rewardPunchScaleVibrato,
        rewardPunchScaleElasticity, rewardPunchDelay);
  if (vip && vip->activeInHierarchy())
    Punch(vip.get(), vipPunch, vipPunchDuration, vipPunchVibrato, vipPunchElasticity, vipPunchDelay);
}

void EndOfGameScreen::OnClaimRV() {
  if (!reward || claimed || videoPending) return;
  // Without an ad service the claim takes the same path as a failed video, and the player still
  // gets the plain reward.
  if (!AdHandler::inst) {
    OnRewardedVideoDone(sequenceId, false, "No ad service to play a rewarded video");
    return;
  }
  // Set before the ad is requested: a callback arriving during the call must find it set and clear
  // it, or it would stay true and block later claims.
  videoPending = true;
  SetClaimInteractable(false);
  // The reference covers a screen destroyed during the video, and the captured number one that was
  // closed or restarted.
  engine::Ref<EndOfGameScreen> self(this);
  const int sequence = sequenceId;
  AdHandler::inst->PlayRewardedAd(
      "gold_qopt",
      [self, sequence] {
        if (self) self->OnRewardedVideoDone(sequence, true, "");
      },
      [self, sequence](const std::string& message) {
        if (self) self->OnRewardedVideoDone(sequence, false, message);
      });
}

void EndOfGameScreen::OnRewardedVideoDone(int sequence, bool success, const std::string& message) {
  if (sequence != sequenceId) return;  // the screen closed or started over meanwhile
  // Cleared before OnTapClaim, which refuses to pay while a video is pending.
  videoPending = false;
  if (claimed || !reward) return;
  SetClaimInteractable(true);
  if (success) {
    OnTapClaim(rvMultiplier);
    return;
  }
  if (!message.empty()) engine::Debug::LogError(message);
  // A failed video pays the plain reward, not nothing.
  OnTapClaim(1);
}

void EndOfGameScreen::OnTapClaim(int multiplier) {
  if (!reward || claimed || videoPending) return;
  // Set before paying, so further taps during the load delay are refused.
  claimed = true;
  // Only the base is multiplied and the VIP bonus is added once: 20 coins with a multiplier of 3
  // and a bonus of 15 pay 75.
  reward->quantity = reward->quantity * multiplier + vipReward;
  const int quantity = reward->quantity;
  {
    // The coins and the next level reach the disk together: a kill can
    // neither pay this level twice nor lose what it paid.
    engine::PlayerPrefs::SaveBatch oneSave;
    // The rewarder assigned to this screen goes first, and the shared instance stands in when
    // there is none.
    Rewarder* payer = rewarder ? rewarder.get() : Rewarder::inst.get();
    if (payer)
      payer->Give(&*reward, "");
    else
      engine::Debug::LogError("No Rewarder to pay the end of level: " + reward->ToString());
    SetActive(rewardAmountGroup.get(), false);
    SetActive(claimRV.get(), false);
    OnRewardCollected.Raise();
    if (GameManager::inst) GameManager::inst->MoveToNextLevel();
  }
  // The wait grows with the payout up to a cap. With a base of 1 second, 0.01 per coin and a cap
  // of 0.5, 30 coins wait 1.3 seconds and 75 coins wait 1.5.
  const float delay =
      loadNextLevelDelay + std::min(maxCoinsDelay, loadNextLevelDelayPerCoin * static_cast<float>(quantity));
  // The method is found by its name as text, so renaming LoadNextLevelInvoke means changing this
  // string too.
  Invoke("LoadNextLevelInvoke", delay);
}

// Outcome shows this button only in a dry run, so nothing is paid here and the level does not
// advance.
void EndOfGameScreen::OnTapContinue() {
  if (GameManager::inst) GameManager::inst->CreateLevel(GameManager::SequenceMode::Menu);
}

void EndOfGameScreen::LoadNextLevelInvoke() {
  if (GameManager::inst) GameManager::inst->CreateLevel(GameManager::SequenceMode::Menu);
}

}  // namespace Game
