// Game::EndOfGameScreen: the results panel of a finished level. Each time it
// is enabled it rates the item, shows the customer's reaction, fills the
// three bars, reveals the stars, takes the polaroid, moves the unlock gauge
// (perhaps opening the gift popup) and offers the reward once, or three
// times over after a rewarded video; the claim pays, moves on to the next
// level and builds it in the menu. A tap during its waits skips to the end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/gift_distribution.h"
#include "economy/rating_widget.h"
#include "economy/reward.h"
#include "economy/rewarder.h"
#include "economy/unlock_ui.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/render/depth_of_field.h"
#include "engine/render/render_texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/camera_pose.h"
#include "game/end_of_game_screen_base.h"
#include "game/instructions.h"
#include "game/portrait.h"
#include "game/scriptable_item.h"

class Customers;

namespace Game {

class EndOfGameScreen : public EndOfGameScreenBase {
  ENGINE_COMPONENT(EndOfGameScreen)
  ENGINE_FIELDS(EndOfGameScreen, FIELD(levelComplete), FIELD(levelCompleteTextFormatting),
                FIELD(levelFailedTextFormatting), FIELD(ressemblance), FIELD(art), FIELD(color),
                FIELD(waitBeforeFills), FIELD(waitBetweenFills), FIELD(rewardAmountGroup), FIELD(rewardPunchScale),
                FIELD(rewardPunchScaleDuration), FIELD(rewardPunchScaleVibrato), FIELD(rewardPunchScaleElasticity),
                FIELD(rewardPunchDelay), FIELD(rewardAmount), FIELD(rewardAmountFormatting), FIELD(vip),
                FIELD(vipRewardText), FIELD(vipRewardFormatting), FIELD(vipPunch), FIELD(vipPunchDuration),
                FIELD(vipPunchVibrato), FIELD(vipPunchElasticity), FIELD(vipPunchDelay), FIELD(vipRewardMin),
                FIELD(vipRewardMax), FIELD(polaroid), FIELD(polaroidImage), FIELD(polaroidFx),
                FIELD(polaroidRenderTextureWidth), FIELD(polaroidRenderTextureHeight),
                FIELD(polaroidRenderTextureDepth), FIELD(showPolaroidDelay), FIELD(polaroidCamera),
                FIELD(polaroidCameraFovAdd), FIELD(polaroidCameraSettings), FIELD(polaroidDisablesMainCamRender),
                FIELD(polaroidCameraRotationOffset), FIELD(polaroidTeleportCustomer),
                FIELD(polaroidCustomerCenterPosition), FIELD(polaroidCustomerRotation),
                FIELD(polaroidMainCamCullingMask), FIELD(polaroidAutoZoomLayers), FIELD(polaroidInstructions),
                FIELD(polaroidPortrait), FIELD(rewarder), FIELD(claim), FIELD(claimRV), FIELD(rvMultiplier),
                FIELD(continueButton), FIELD(oneStarReward), FIELD(twoStarsReward), FIELD(threeStarsReward),
                FIELD(unlockUI), FIELD(giftDistributionPopup), FIELD(openGiftDistributionDelay), FIELD(stars),
                FIELD(starsDelay), FIELD(starPunchDelay), FIELD(starPunchScale), FIELD(starPunchScaleDuration),
                FIELD(starPunchScaleVibrato), FIELD(starPunchScaleElasticity), FIELD(retryCannotCollect),
                FIELD(loadNextLevelDelay), FIELD(loadNextLevelDelayPerCoin), FIELD(maxCoinsDelay),
                FIELD(DEBUGForceNumStars))
  ENGINE_INVOKABLES(EndOfGameScreen, ENGINE_INVOKABLE(EndOfGameScreen, LoadNextLevelInvoke),
                    ENGINE_INVOKABLE(EndOfGameScreen, OnTapContinue))

 public:
  // --- title ---
  engine::Ref<engine::Text> levelComplete;
  std::string levelCompleteTextFormatting = "levelcompleteformatting";
  std::string levelFailedTextFormatting = "levelfailedformatting";

  // --- bars ---
  engine::Ref<RatingWidget> ressemblance;
  engine::Ref<RatingWidget> art;
  engine::Ref<RatingWidget> color;
  float waitBeforeFills = 0.5f;
  float waitBetweenFills = 0.2f;

  // --- reward ---
  engine::Ref<engine::GameObject> rewardAmountGroup;
  engine::Vector3 rewardPunchScale{0.5f, 0.5f, 0.5f};
  float rewardPunchScaleDuration = 0.25f;
  int rewardPunchScaleVibrato = 5;
  float rewardPunchScaleElasticity = 1.0f;
  float rewardPunchDelay = 0.15f;
  engine::Ref<engine::Text> rewardAmount;
  std::string rewardAmountFormatting = "rewardformatting";

  // --- VIP ---
  engine::Ref<engine::GameObject> vip;
  engine::Ref<engine::Text> vipRewardText;
  std::string vipRewardFormatting = "rewardformatting";
  engine::Vector3 vipPunch{1.0f, 1.0f, 1.0f};
  float vipPunchDuration = 0.75f;
  int vipPunchVibrato = 5;
  float vipPunchElasticity = 0.5f;
  float vipPunchDelay = 0.5f;
  // Inclusive range of the bonus.
  int vipRewardMin = 50;
  int vipRewardMax = 100;

  // --- polaroid ---
  engine::Ref<engine::GameObject> polaroid;
  engine::Ref<engine::RawImage> polaroidImage;
  // Sits on the polaroid camera's object; it focuses on the item's centre.
  engine::Ref<engine::DepthOfField> polaroidFx;
  int polaroidRenderTextureWidth = 512;
  int polaroidRenderTextureHeight = 512;
  int polaroidRenderTextureDepth = 16;
  float showPolaroidDelay = 0.0f;
  engine::Ref<engine::Camera> polaroidCamera;
  float polaroidCameraFovAdd = 2.0f;
  CameraSettings polaroidCameraSettings;
  bool polaroidDisablesMainCamRender = false;
  engine::Vector3 polaroidCameraRotationOffset{0.0f, 0.0f, 0.0f};
  bool polaroidTeleportCustomer = false;
  engine::Vector3 polaroidCustomerCenterPosition{0.0f, 0.0f, 0.0f};
  engine::Vector3 polaroidCustomerRotation{0.0f, 0.0f, 0.0f};
  // Layer masks (bits; -1 is every layer).
  int polaroidMainCamCullingMask = -1;
  int polaroidAutoZoomLayers = -1;
  engine::Ref<Instructions> polaroidInstructions;
  engine::Ref<Portrait> polaroidPortrait;

  // --- claim ---
  engine::Ref<Rewarder> rewarder;
  engine::Ref<engine::Button> claim;
  engine::Ref<engine::Button> claimRV;
  int rvMultiplier = 3;
  engine::Ref<engine::Button> continueButton;

  // --- rewards by stars ---
  Reward oneStarReward;
  Reward twoStarsReward;
  Reward threeStarsReward;

  // --- unlock ---
  engine::Ref<UnlockUI> unlockUI;
  engine::Ref<GiftDistribution> giftDistributionPopup;
  float openGiftDistributionDelay = 0.2f;

  // --- stars (star i + 1 is element i) ---
  std::vector<engine::Ref<engine::GameObject>> stars;
  float starsDelay = 0.5f;
  float starPunchDelay = 0.0f;
  engine::Vector3 starPunchScale{0.5f, 0.5f, 0.5f};
  float starPunchScaleDuration = 0.25f;
  int starPunchScaleVibrato = 5;
  float starPunchScaleElasticity = 1.0f;

  engine::Ref<engine::GameObject> retryCannotCollect;

  // --- next level ---
  float loadNextLevelDelay = 1.75f;
  float loadNextLevelDelayPerCoin = 0.025f;
  float maxCoinsDelay = 2.0f;

  int DEBUGForceNumStars = -1;

  // Closing the gift popup claims the reward at x1 at once.
  static inline bool DirectGift = false;
  static inline engine::Event<int> OnStar;
  static inline engine::Event<> OnRewardCollected;
  static inline engine::Event<> OnShowPolaroid;

  EndOfGameScreen() = default;
  EndOfGameScreen(const EndOfGameScreen& other) = default;

  int ComputeVipReward() override;

  void OnTapClaim(int multiplier);
  void OnClaimRV();
  void OnTapContinue();
  void LoadNextLevelInvoke();
  void ShowClaimRV();
  void OnAfterGift();
  void ComputeReward();
  void ShowPolaroid();
  void TeleportCustomer();

  engine::Routine VictoryCR();
  engine::Routine WaitUnlessUserTouchesScreenCR(float howLong, bool waitForUp);
  engine::Routine ShowUnlockCR();

  // The result of the last rating, and the reward of this sequence.
  int GetNumStars() const { return numStars; }
  const std::optional<Reward>& GetReward() const { return reward; }
  int GetVipReward() const { return vipReward; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The end of a rewarded video asked for in results sequence `sequence`.
  void OnRewardedVideoDone(int sequence, bool success, const std::string& message);
  void SetClaimInteractable(bool interactable);
  void SetRaycaster(bool on);
  void Punch(engine::GameObject* target, const engine::Vector3& punch, float duration, int vibrato,
             float elasticity, float delay);
  void Outcome();
  Customers* GetCustomers() const;

  int numStars = 0;
  std::optional<Reward> reward;
  int vipReward = 0;
  engine::Ref<ScriptableItem> unlockReward;
  engine::Ref<engine::Camera> mainCam;
  int mainCamCullingMask = -1;
  engine::Ref<engine::Transform> polaroidCameraParent;
  bool polaroidCameraDetached = false;
  // The render texture of the shot; a copy of the screen starts without one.
  struct Shot {
    std::unique_ptr<engine::RenderTexture> texture;
    Shot() = default;
    Shot(const Shot&) {}
    Shot& operator=(const Shot&) { return *this; }
  } shot;
  engine::Ref<engine::GraphicRaycaster> raycaster;

  // One claim per results sequence; a video callback of an older sequence,
  // or one arriving after the claim, is ignored.
  int sequenceId = 0;
  bool claimed = false;
  bool videoPending = false;
};

}  // namespace Game
