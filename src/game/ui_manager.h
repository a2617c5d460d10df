// UIManager: the long-lived manager of the game's screens. It switches the
// menu, the playing HUD, the shop and the end-of-level screen as the game
// manager's state changes, brings the level's customer to the counter, runs
// the VIP level's play and skip buttons, drives the step dots and the eased
// progress bar with its pulse, blocks the UI while a level builds and shows
// the floating text of a finished sculpt zone.
#pragma once

#include <functional>

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "game/end_of_game_screen_base.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/sliced_filled_image.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "support/ui/hide_world_canvases.h"
#include "support/ui/steps_widget.h"


class UIManager : public engine::Behaviour {
  ENGINE_COMPONENT(UIManager)
  ENGINE_FIELDS(UIManager, FIELD(inputs), FIELD(menu), FIELD(hud), FIELD(pulseProgression),
                FIELD(pulseProgressionDelay), FIELD(pulseProgressionDuration), FIELD(pulseProgressionScale),
                FIELD(pulseProgressionColorEase), FIELD(progressionToFillAmount), FIELD(shopUI), FIELD(shopButton),
                FIELD(shopNew), FIELD(shopUpgradable), FIELD(shopUpgradableDuration), FIELD(shopFader),
                FIELD(shopFadeDuration), FIELD(polaroids), FIELD(polaroidsPopup), FIELD(minLevelForPolaroids),
                FIELD(customerSayingByeDelay), FIELD(debug), FIELD(vip), FIELD(vipTitle), FIELD(vipBonus),
                FIELD(vipBonusTextFormatting), FIELD(endOfGame), FIELD(endOfGameDelay), FIELD(stepsWidget),
                FIELD(stepsProgressionRoot), FIELD(stepProgression), FIELD(progressionLerp), FIELD(ignoreLastStep),
                FIELD(levelText), FIELD(levelTextGame), FIELD(levelTextFormatting), FIELD(sculptFloatingTextIndex),
                FIELD(sculptFloatingText), FIELD(sculptFloatingTextOffset), FIELD(tapToPlay), FIELD(tapToPlayVIP),
                FIELD(tapToSkipVIP), FIELD(skipVIPLoadLevelDelay))
  ENGINE_INVOKABLES(UIManager, ENGINE_INVOKABLE(UIManager, EndOfGameInvoke),
                    ENGINE_INVOKABLE(UIManager, LoadNextLevelInvoke),
                    ENGINE_INVOKABLE(UIManager, DisableShopUpgradableInvoke),
                    ENGINE_INVOKABLE(UIManager, OnTapShop), ENGINE_INVOKABLE(UIManager, OnTapCloseShop),
                    ENGINE_INVOKABLE(UIManager, OnTapAlbum), ENGINE_INVOKABLE(UIManager, OnTapCloseAlbum))

 public:
  using State = GameManager::State;

  // --- statics ---
  static engine::Ref<UIManager> inst;
  // The shop button and the shop itself show from this level index on
  // (remote value "Remote_shopl").
  static int MinLevelForShop;
  // The progress of the current step reached 1 (once per activation).
  static inline engine::Event<Game::Step*> OnProgressionComplete;
  // A VIP level was skipped.
  static inline engine::Event<> OnSkipVIP;

  // Seams to the libraries above the game's: the coins the player owns (the
  // economy sets it; no coins without it) and the regional push ad slot
  // (the regional screens set it; nothing without it).
  static inline std::function<int()> CoinsOwned;
  static inline std::function<void(bool)> EnablePushAds;

  // --- serialized ---
  engine::Ref<engine::GraphicRaycaster> inputs;
  engine::Ref<engine::GameObject> menu;
  engine::Ref<engine::GameObject> hud;
  engine::Ref<engine::Graphic> pulseProgression;
  float pulseProgressionDelay = 0.0f;
  float pulseProgressionDuration = 0.5f;
  engine::Vector3 pulseProgressionScale{2.0f, 2.0f, 2.0f};
  engine::Ease pulseProgressionColorEase = engine::Ease::InQuad;
  // A step's progress (0 to 1) to the bar's fill; without keys the progress itself.
  engine::AnimationCurve progressionToFillAmount;
  engine::Ref<engine::GameObject> shopUI;
  engine::Ref<engine::Button> shopButton;
  engine::Ref<engine::GameObject> shopNew;
  engine::Ref<engine::GameObject> shopUpgradable;
  float shopUpgradableDuration = 2.0f;
  engine::Ref<engine::Image> shopFader;
  // Seconds of the fade back out; the fade in takes half of it.
  float shopFadeDuration = 0.25f;
  engine::Ref<engine::GameObject> polaroids;
  engine::Ref<engine::GameObject> polaroidsPopup;
  int minLevelForPolaroids = 1;
  float customerSayingByeDelay = 1.0f;
  engine::Ref<engine::GameObject> debug;
  engine::Ref<engine::GameObject> vip;
  engine::Ref<engine::GameObject> vipTitle;
  engine::Ref<engine::Text> vipBonus;
  std::string vipBonusTextFormatting = "vipbonusformatting";
  engine::Ref<EndOfGameScreenBase> endOfGame;
  float endOfGameDelay = 0.0f;
  engine::Ref<StepsWidget> stepsWidget;
  engine::Ref<engine::GameObject> stepsProgressionRoot;
  engine::Ref<engine::SlicedFilledImage> stepProgression;
  // Share of the remaining distance the bar moves each frame.
  float progressionLerp = 0.25f;
  // The last step gets no dot and no progress bar.
  bool ignoreLastStep = true;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> levelTextGame;
  std::string levelTextFormatting = "levelformatting";
  int sculptFloatingTextIndex = 2;
  std::string sculptFloatingText = "sculptzone";
  engine::Vector3 sculptFloatingTextOffset{0.0f, 0.1f, 0.0f};
  engine::Ref<engine::Button> tapToPlay;
  engine::Ref<engine::Button> tapToPlayVIP;
  engine::Ref<engine::Button> tapToSkipVIP;
  float skipVIPLoadLevelDelay = 1.5f;

  UIManager() = default;
  UIManager(const UIManager& other) = default;

  // --- the buttons ---
  void OnTapPlay();
  // A rewarded video ("mission_qopt") first; the level plays when it succeeds.
  void OnTapPlayVIP();
  // The VIP level counts as passed; the next level is built a moment later.
  void OnTapSkipVIP();
  // The menu's shop and album buttons and the shop screen's way back.
  void OnTapShop();
  void OnTapCloseShop();
  void OnTapAlbum();
  void OnTapCloseAlbum();

  // --- what other parts of the game call ---
  void RefreshUI();
  void RefreshLevelUI(int level);
  void ShowSculptZoneFloatingText(const engine::Vector3& position);
  // A replay from the album: a dry run of `level` that plays at once.
  void OnPolaroidPlay(int level);
  void OnBusy(int busyCount);
  // True from a VIP skip until the next level's build starts.
  bool isSkippingVIP() const { return skipPending; }

  // --- delayed calls ---
  void EndOfGameInvoke();
  void LoadNextLevelInvoke();
  void DisableShopUpgradableInvoke();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnStateChanged(State state, State oldState);
  void OnPrePlay(int level);
  void OnRestartLevel(int level);
  void OnShopUpgrading(bool upgrading);
  void OnInitSteps(Steps* steps);
  void OnStepActivated(Steps* steps, int index);
  void OnFinished(Steps* steps);
  void OpenShopAndRefreshUI();
  void DisableShop();
  void SetupNewCustomer();
  void Pulse();
  void RefreshShopTags();
  void RefreshInputs();
  // The level being shown (the level index the customer, the level text and
  // the regional analytics use).
  int ShownLevel() const;
  // The level the player has reached (the shop and album thresholds).
  int ReachedLevel() const;
  bool isVipLevel() const;
  int BusyCount() const;

  engine::Ref<HideWorldCanvases> hideWorldCanvases;
  engine::Color shopFaderDefaultColor{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Color shopFaderClearColor{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Color pulseProgressionDefaultColor = engine::Color::white();
  bool pulsedStep = false;
  bool skipPending = false;
};
