/*
 * Switches the screens, buttons, customers and progress display to match the game state, driven by
 * static events it subscribes to in Awake. OnStateChanged does the work of a state and ends in
 * RefreshUI, which recomputes visibility from the game manager; the shop is the exception, where a
 * fade calls OpenShopAndRefreshUI once the fader has come up. OnBusy works out whether input is on
 * from scene loading, shop upgrades and a pending VIP skip. During play, step events drive the
 * dots while LateUpdate polls the current step for the progress bar.
 */
#include "game/ui_manager.h"

#include <string>
#include <string_view>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/data/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/sliced_filled_image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/ad_handler.h"
#include "game/customers.h"
#include "game/scene_loader.h"
#include "game/shop.h"
#include "game/skills.h"
#include "game/text_format.h"
#include "game/unlock_manager.h"
#include "sdk/tj_manager.h"
#include "support/text/text_manager.h"
#include "support/ui/hide_world_canvases.h"
#include "support/ui/steps_widget.h"

engine::Ref<UIManager> UIManager::inst;
// Compared with ReachedLevel, not with the level on show, for both the shop button and the shop
// object.
int UIManager::MinLevelForShop = 2;

namespace {

constexpr const char* kVisitedShopKey = "visitedshop";
constexpr const char* kVipPlacement = "mission_qopt";

// Both overloads accept null, so a part of the UI that is not assigned is simply left out.
void SetActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}
void SetActive(engine::Component* c, bool active) {
  if (c) c->gameObject()->SetActive(active);
}
// Shows or hides one of the screens, and logs it when it comes up.
void ShowScreen(engine::GameObject* screen, bool show) {
  if (!screen) return;
  // Tested before SetActive, so a refresh that finds the screen already up logs nothing.
  if (show && !screen->activeSelf()) engine::Debug::Log("Screen shown: " + screen->name());
  screen->SetActive(show);
}

}  // namespace

// --- creation ---

void UIManager::Awake() {
  // The newer manager wins: the older one is destroyed at once, before inst is taken over below.
  if (inst && inst.get() != this) {
    engine::Debug::LogError("Another UIManager was there");
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
  engine::Object::DontDestroyOnLoad(gameObject());
  hideWorldCanvases = GetComponent<HideWorldCanvases>();
  if (hideWorldCanvases) hideWorldCanvases->set_enabled(false);
  shopFaderDefaultColor = shopFader ? shopFader->color() : engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  // The clear colour differs from the default one only in alpha, so the shop fade changes opacity
  // and not hue.
  shopFaderClearColor = shopFaderDefaultColor;
  shopFaderClearColor.a = 0.0f;
  pulseProgressionDefaultColor = pulseProgression ? pulseProgression->color() : engine::Color::white();

  if (tapToPlay) tapToPlay->onClick().AddListener(this, &UIManager::OnTapPlay);
  if (tapToPlayVIP) tapToPlayVIP->onClick().AddListener(this, &UIManager::OnTapPlayVIP);
  if (tapToSkipVIP) tapToSkipVIP->onClick().AddListener(this, &UIManager::OnTapSkipVIP);

  // These events are static and outlive this object, so a listener added here needs its matching
  // Remove in OnDestroy.
  GameManager::OnPrePlay.Add(this, &UIManager::OnPrePlay);
  GameManager::OnStateChanged.Add(this, &UIManager::OnStateChanged);
  GameManager::OnShowLevel.Add(this, &UIManager::RefreshLevelUI);
  GameManager::OnRestartLevel.Add(this, &UIManager::OnRestartLevel);
  SceneLoader::OnBusy.Add(this, &UIManager::OnBusy);
  Shop::OnUpgrading.Add(this, &UIManager::OnShopUpgrading);
  Steps::OnInit.Add(this, &UIManager::OnInitSteps);
  Steps::OnStepActivated.Add(this, &UIManager::OnStepActivated);
  Steps::OnFinished.Add(this, &UIManager::OnFinished);
}

void UIManager::OnDestroy() {
  GameManager::OnPrePlay.Remove(this, &UIManager::OnPrePlay);
  GameManager::OnStateChanged.Remove(this, &UIManager::OnStateChanged);
  GameManager::OnShowLevel.Remove(this, &UIManager::RefreshLevelUI);
  GameManager::OnRestartLevel.Remove(this, &UIManager::OnRestartLevel);
  SceneLoader::OnBusy.Remove(this, &UIManager::OnBusy);
  Shop::OnUpgrading.Remove(this, &UIManager::OnShopUpgrading);
  Steps::OnInit.Remove(this, &UIManager::OnInitSteps);
  Steps::OnStepActivated.Remove(this, &UIManager::OnStepActivated);
  Steps::OnFinished.Remove(this, &UIManager::OnFinished);
  engine::Tweens::Kill(this);
  // Cleared only when it still points here, so that destroying a manager that was already replaced
  // does not drop its successor.
  if (inst.get() == this) inst = nullptr;
}

// --- levels ---

int UIManager::ShownLevel() const { return GameManager::inst ? GameManager::inst->GetLoadedLevel() : 0; }

// Can differ from ShownLevel, which follows the loaded level: this one opens the shop and the
// polaroids, the other fills the labels.
int UIManager::ReachedLevel() const { return GameManager::inst ? GameManager::inst->GetCurrentLevel() : 0; }

bool UIManager::isVipLevel() const {
  GameManager* gm = GameManager::inst.get();
  if (!gm || gm->isDryRun()) return false;
  const GameManager::LevelData* data = gm->GetLevelData();
  return data && data->vip;
}

int UIManager::BusyCount() const { return SceneLoader::inst ? SceneLoader::inst->GetBusyCount() : 0; }

// --- states ---

void UIManager::OnStateChanged(State state, State /*oldState*/) {
  if (engine::FloatingTextManager* texts = engine::FloatingTextManager::inst()) texts->HideAll();
  // Push ads go off on each state change, and only the menu case turns them on again.
  if (EnablePushAds) EnablePushAds(false);
  GameManager* gm = GameManager::inst.get();
  Customers* customers = gm ? gm->GetCustomers() : nullptr;
  // The loaded index, one less than the number on the label: the level labelled 5 is "4" here.
  const std::string levelName = std::to_string(ShownLevel());
  switch (state) {
    case State::Menu: {
      DisableShop();
      if (EnablePushAds) EnablePushAds(true);
      if (customers) {
        customers->gameObject()->SetActive(true);
        Customer* current = customers->GetCustomer();
        float walkDelay = 0.0f;
        // A customer whose level is still the one on show did not get it finished, so the scene is
        // rebuilt without a farewell.
        if (!current || current->level == ShownLevel()) {
          customers->Reset();
          SetupNewCustomer();
          customers->ResetCamera();
        } else {
          // A level was won or skipped since this customer came.
          customers->SayByeAndGo(false, true, true, true, true, true);
          SetupNewCustomer();
          customers->ResetCamera();
          // The new customer waits for the farewell, which a speed-up shortens: a delay of 3 at a
          // speed-up of 2 gives 1.5 seconds. A speed-up of 0 or less leaves the delay as it is,
          // which also avoids dividing by zero.
          walkDelay = Customer::SayingByeSpeedup > 0.0f ? customerSayingByeDelay / Customer::SayingByeSpeedup
                                                        : customerSayingByeDelay;
        }
        customers->Play(walkDelay);
      }
      break;
    }
    case State::Playing:
      engine::Debug::Log(" level =========== " + levelName);
      Yorl::TjManager::Instance().StartLevel(levelName);
      DisableShop();
      break;
    case State::EndOfGame:
      Yorl::TjManager::Instance().FinishLevel(levelName, "");
      DisableShop();
      if (customers) customers->gameObject()->SetActive(true);
      break;
    case State::Shop: {
      if (!shopFader) {
        OpenShopAndRefreshUI();
        return;
      }
      // Drops a fade that is still running, so that two sequences don't fight over the fader's
      // colour.
      engine::Tweens::Kill(this);
      shopFader->gameObject()->SetActive(true);
      shopFader->set_color(shopFaderClearColor);
      if (hideWorldCanvases) hideWorldCanvases->set_enabled(true);
      engine::Ref<UIManager> self(this);
      // The shop opens while the fader is at its default colour, which covers the change of
      // screens. With shopFadeDuration at 1 the fader comes up in 0.5 s, the shop opens, and the
      // fader clears over another 1 s. SetTarget ties the sequence to this object so that
      // Tweens::Kill(this) in DisableShop and OnDestroy can cancel it.
      engine::Tweens::Sequence()
          .Append(engine::Tweens::DOColor(shopFader.get(), shopFaderDefaultColor, shopFadeDuration * 0.5f))
          .AppendCallback([self] {
            if (self) self->OpenShopAndRefreshUI();
          })
          .Append(engine::Tweens::DOColor(shopFader.get(), shopFaderClearColor, shopFadeDuration))
          .AppendCallback([self] {
            if (self && self->hideWorldCanvases) self->hideWorldCanvases->set_enabled(false);
          })
          .AppendCallback([self] {
            if (self) SetActive(self->shopFader.get(), false);
          })
          .SetTarget(this);
      // Leaves without the RefreshUI below: the old screen stays until the fade's first callback
      // refreshes.
      return;
    }
  }
  RefreshUI();
}

void UIManager::OpenShopAndRefreshUI() {
  GameManager* gm = GameManager::inst.get();
  if (gm && gm->GetShop() && ReachedLevel() >= MinLevelForShop) gm->GetShop()->gameObject()->SetActive(true);
  // Only the key's presence is tested elsewhere in this class; it retires the "new" tag.
  engine::PlayerPrefs::SetInt(kVisitedShopKey, 1);
  if (Customers* customers = gm ? gm->GetCustomers() : nullptr)
    if (Customer* current = customers->GetCustomer()) current->gameObject()->SetActive(false);
  RefreshUI();
}

void UIManager::DisableShop() {
  // A fade toward the shop that is still running would open it after this.
  engine::Tweens::Kill(this);
  // A killed fade no longer runs its closing callbacks, so what they would have undone, the hidden
  // world canvases and the visible fader, is undone here by hand.
  if (hideWorldCanvases) hideWorldCanvases->set_enabled(false);
  GameManager* gm = GameManager::inst.get();
  if (gm && gm->GetShop()) gm->GetShop()->gameObject()->SetActive(false);
  SetActive(shopFader.get(), false);
}

void UIManager::RefreshUI() {
  // The pending next-level build of a VIP skip is not among the calls a
  // refresh drops: a state change within its wait would lose it and leave
  // the skipped level playable.
  CancelInvoke("EndOfGameInvoke");
  // RefreshShopTags may schedule a new hide below; an older one left pending would cut the new tag
  // short.
  CancelInvoke("DisableShopUpgradableInvoke");
  if (pulseProgression) {
    // Pulse runs two tweens under different targets, the colour on the graphic and the scale on
    // its transform, so both have to be completed.
    engine::Tweens::Complete(pulseProgression.get());
    engine::Tweens::Complete(pulseProgression->transform());
    pulseProgression->gameObject()->SetActive(false);
  }
  GameManager* gm = GameManager::inst.get();
  const State state = gm ? gm->GetState() : State::Menu;
  const int reached = ReachedLevel();

  if (state == State::Menu) {
    const bool isVip = isVipLevel();
    SetActive(tapToPlay.get(), !isVip);
    SetActive(tapToPlayVIP.get(), isVip);
    if (isVip && vipBonus && endOfGame) vipBonus->set_text(FormatGlobalText(vipBonusTextFormatting, endOfGame->ComputeVipReward()));
    SetActive(vipTitle.get(), isVip);
    // Must come before RefreshShopTags, which reads whether the button is active to decide on the
    // "new" tag.
    SetActive(shopButton.get(), reached >= MinLevelForShop);
    RefreshShopTags();
  } else {
    SetActive(shopButton.get(), false);
  }

  SetActive(debug.get(), engine::Application::isDebugBuild());
  ShowScreen(menu.get(), state == State::Menu);
  ShowScreen(shopUI.get(), state == State::Shop);
  ShowScreen(hud.get(), state == State::Playing);
  // Hidden on each refresh, and brought back by EndOfGameInvoke after endOfGameDelay. The
  // CancelInvoke at the top keeps a late call from showing it in another state.
  SetActive(endOfGame.get(), false);
  if (state == State::EndOfGame) Invoke("EndOfGameInvoke", endOfGameDelay);
  SetActive(polaroids.get(), reached >= minLevelForPolaroids);
  RefreshLevelUI(ShownLevel());
}

// Shows the upgrade tag for a limited time if at least one unlocked skill can be upgraded with the
// coins at hand; otherwise the "new" tag may show until the shop has been visited.
void UIManager::RefreshShopTags() {
  SetActive(shopUpgradable.get(), false);
  bool upgradable = false;
  GameManager* gm = GameManager::inst.get();
  if (gm && gm->skills && UnlockManager::inst) {
    // With no CoinsOwned callback set, the count is 0 and only free upgrades qualify.
    const int coins = CoinsOwned ? CoinsOwned() : 0;
    for (const Skills::SavedSkill& saved : gm->skills->GetSavedSkills()) {
      if (!saved.isUpgradable() || !saved.isUnlocked()) continue;
      const UnlockManager::Pricing& price = UnlockManager::inst->GetPricing(saved.GetLockId());
      // A price equal to the coins still qualifies: 100 coins pay for an amount of 100, but not
      // for 101. Other currencies are passed over.
      if (price.currency != Currency::Coin || price.amount > coins) continue;
      SetActive(shopUpgradable.get(), true);
      // Stays false when there is no upgrade tag to show, so a missing tag does not hold back the
      // "new" one.
      upgradable = static_cast<bool>(shopUpgradable);
      Invoke("DisableShopUpgradableInvoke", shopUpgradableDuration);
      break;
    }
  }
  if (shopNew && shopButton && shopButton->gameObject()->activeSelf())
    shopNew->SetActive(!upgradable && !engine::PlayerPrefs::HasKey(kVisitedShopKey));
}

void UIManager::DisableShopUpgradableInvoke() {
  SetActive(shopUpgradable.get(), false);
  // The "new" tag gave way to the upgrade tag only while that one showed.
  if (shopNew && shopButton && shopButton->gameObject()->activeSelf())
    shopNew->SetActive(!engine::PlayerPrefs::HasKey(kVisitedShopKey));
}

void UIManager::RefreshLevelUI(int level) {
  GameManager* gm = GameManager::inst.get();
  const State state = gm ? gm->GetState() : State::Menu;
  // The loaded level takes precedence over the argument, which counts only when there is no game
  // manager.
  const int shown = gm ? gm->GetLoadedLevel() : level;
  if (levelText) {
    levelText->gameObject()->SetActive(state == State::Menu);
    // Levels count from 0 inside and from 1 on screen, so loaded level 0 reads as 1.
    levelText->set_text(FormatGlobalText(levelTextFormatting, shown + 1));
  }
  if (levelTextGame) {
    levelTextGame->gameObject()->SetActive(state == State::Playing);
    levelTextGame->set_text(FormatGlobalText(levelTextFormatting, shown + 1));
  }
}

void UIManager::EndOfGameInvoke() {
  if (endOfGame) ShowScreen(endOfGame->gameObject(), true);
}

// --- customers ---

void UIManager::SetupNewCustomer() {
  GameManager* gm = GameManager::inst.get();
  Customers* customers = gm ? gm->GetCustomers() : nullptr;
  Level* level = gm ? gm->GetLevel() : nullptr;
  if (!customers || !level) return;
  const GameManager::LevelData* data = gm->GetLevelData();
  // The customer is told about a gift when the level has a step whose TypeName is exactly
  // "WrapStep". The match is on text, so changing that type name would switch the gift off without
  // a compile error.
  bool gift = false;
  if (Steps* steps = gm->GetSteps())
    for (const auto& step : steps->steps)
      if (step && std::string_view(step->TypeName()) == "WrapStep") gift = true;
  customers->Init(ShownLevel(), level->customerResource, level->request, level->requestColor, level->portrait.get(),
                  level->portraitBorderColor, data && data->vip, gift);
}

void UIManager::OnPrePlay(int /*level*/) {
  GameManager* gm = GameManager::inst.get();
  Customers* customers = gm ? gm->GetCustomers() : nullptr;
  if (!customers) return;
  customers->gameObject()->SetActive(false);
  // Play can start without the menu having set up a customer; one is made here, and a dry run
  // replaces the one that is there.
  if (gm->isDryRun() || !customers->GetCustomer()) {
    customers->Reset();
    SetupNewCustomer();
  }
}

void UIManager::OnRestartLevel(int /*level*/) {
  GameManager* gm = GameManager::inst.get();
  if (Customers* customers = gm ? gm->GetCustomers() : nullptr) customers->DestroyResult();
}

// --- the buttons ---

void UIManager::OnTapPlay() {
  if (GameManager::inst) GameManager::inst->Play();
}

void UIManager::OnTapPlayVIP() {
  if (!AdHandler::inst) {
    engine::Debug::LogError("No ad service: the VIP level can't be played without a rewarded video");
    return;
  }
  // The level starts from the ad's callback, not from the tap. The callback may come much later,
  // so it looks the game manager up again instead of keeping a pointer.
  AdHandler::inst->PlayRewardedAd(
      kVipPlacement,
      [] {
        if (GameManager::inst) GameManager::inst->Play();
      },
      [](const std::string& reason) { engine::Debug::LogError(reason); });
}

void UIManager::OnTapSkipVIP() {
  // A second tap before the next level's build would skip a second level.
  if (skipPending) return;
  GameManager* gm = GameManager::inst.get();
  if (!gm) return;
  // Set before RefreshInputs, because OnBusy reads it to keep input off until LoadNextLevelInvoke
  // clears it.
  skipPending = true;
  RefreshInputs();
  engine::Debug::Log("VIP level " + std::to_string(ShownLevel()) + " skipped");
  gm->MoveToNextLevel();
  Customers* customers = gm->GetCustomers();
  if (customers) customers->SayByeAndGo(true, true, true, true, true, true);
  SetActive(tapToPlayVIP.get(), false);
  SetActive(vip.get(), false);
  SetActive(vipTitle.get(), false);
  if (customers) customers->Play(customerSayingByeDelay);
  // The build is put off by skipVIPLoadLevelDelay, while the farewell started above is already
  // under way.
  Invoke("LoadNextLevelInvoke", skipVIPLoadLevelDelay);
  OnSkipVIP.Raise();
}

void UIManager::LoadNextLevelInvoke() {
  // Cleared before RefreshInputs, which would otherwise leave input off.
  skipPending = false;
  RefreshInputs();
  if (GameManager::inst) GameManager::inst->CreateLevel(GameManager::SequenceMode::Menu);
}

void UIManager::OnTapShop() {
  if (GameManager::inst) GameManager::inst->GoToShop();
}

void UIManager::OnTapCloseShop() {
  if (GameManager::inst) GameManager::inst->GoToMenu();
}

void UIManager::OnTapAlbum() { SetActive(polaroidsPopup.get(), true); }
void UIManager::OnTapCloseAlbum() { SetActive(polaroidsPopup.get(), false); }

// --- input ---

void UIManager::OnBusy(int busyCount) {
  GameManager* gm = GameManager::inst.get();
  const bool upgrading = gm && gm->GetShop() && gm->GetShop()->isUpgrading();
  // The one place that switches input. The three conditions are combined afresh on each call, so
  // the end of one, say a finished load, can't turn input on while an upgrade or a skip is still
  // pending.
  if (inputs) inputs->set_enabled(busyCount == 0 && !upgrading && !skipPending);
}

// The flag of the event is ignored; OnBusy asks the shop itself.
void UIManager::OnShopUpgrading(bool /*upgrading*/) { OnBusy(BusyCount()); }

void UIManager::RefreshInputs() { OnBusy(BusyCount()); }

// --- step dots and progress ---

void UIManager::OnInitSteps(Steps* steps) {
  if (!stepsWidget || !steps) return;
  const int count = static_cast<int>(steps->steps.size());
  // With ignoreLastStep, five steps get four dots; an empty list stays at 0 instead of going to
  // -1.
  stepsWidget->InitWith(ignoreLastStep && count > 0 ? count - 1 : count);
}

void UIManager::OnStepActivated(Steps* steps, int index) {
  // Lets LateUpdate pulse once more for the new step.
  pulsedStep = false;
  if (!steps) return;
  const int count = static_cast<int>(steps->steps.size());
  // The range check matters: Steps raises the event even when its list is empty, with an index
  // that has no step.
  Game::Step* step = index >= 0 && index < count ? steps->steps[static_cast<std::size_t>(index)].get() : nullptr;
  if (stepProgression) stepProgression->set_enabled(step && step->showProgress);
  SetActive(vip.get(), isVipLevel());
  if (!stepsWidget) return;
  // The ignored last step has no dot of its own. Entering index 4 of five steps bounces dot 3, the
  // last of four, and sets activeStep to 4, one past the dots.
  if (ignoreLastStep && index == count - 1) {
    stepsWidget->Bounce(stepsWidget->GetNumSteps() - 1);
    stepsWidget->activeStep = stepsWidget->GetNumSteps();
  } else {
    if (index > 0) stepsWidget->Bounce(index - 1);
    stepsWidget->activeStep = index;
  }
}

void UIManager::OnFinished(Steps* steps) {
  if (!stepsWidget || !steps) return;
  const int count = static_cast<int>(steps->steps.size());
  const int current = steps->GetCurrentStepIndex();
  // With ignoreLastStep, a sequence ending on its last step gets no bounce here, as
  // OnStepActivated already bounced the final dot on entering that step.
  if (current > 0 && (!ignoreLastStep || current < count - 1)) stepsWidget->Bounce(current - 1);
  stepsWidget->activeStep = stepsWidget->GetNumSteps();
}

void UIManager::LateUpdate() {
  GameManager* gm = GameManager::inst.get();
  if (!gm || !gm->isPlaying() || (SceneLoader::inst && SceneLoader::inst->isBusy())) return;
  Steps* steps = gm->GetSteps();
  Game::Step* step = steps ? steps->GetCurrentStep() : nullptr;
  // The enabled flag of the bar carries the step's showProgress, set in OnStepActivated.
  if (!stepProgression || !stepProgression->enabled() || !step || (ignoreLastStep && steps->isLastStep())) {
    SetActive(stepsProgressionRoot.get(), false);
    return;
  }
  SetActive(stepsProgressionRoot.get(), true);
  const float progress = step->GetProgression();
  // A curve without keys means the raw progress is the fill.
  const float fill = progressionToFillAmount.length() > 0 ? progressionToFillAmount.Evaluate(progress) : progress;
  // An empty bar is set at once, so a new step doesn't show the last one draining away. Otherwise
  // the bar closes a fixed share of the gap per frame: from 0.2 toward 1.0 at a progressionLerp of
  // 0.25 it goes to 0.4.
  if (fill <= 0.0f)
    stepProgression->set_fillAmount(fill);
  else
    stepProgression->set_fillAmount(engine::Mathf::Lerp(stepProgression->fillAmount(), fill, progressionLerp));
  // Looks at the real progress, not at the lagging bar, and pulsedStep limits the pulse and the
  // event to once per activation.
  if (progress >= 1.0f && !pulsedStep) {
    Pulse();
    pulsedStep = true;
    OnProgressionComplete.Raise(step);
  }
}

void UIManager::Pulse() {
  if (!pulseProgression) return;
  engine::Graphic* pulse = pulseProgression.get();
  // Has to come before SetActive(true): completing an earlier pulse runs its OnComplete, which
  // switches the object off.
  engine::Tweens::Complete(pulse);
  engine::Tweens::Complete(pulse->transform());
  pulse->gameObject()->SetActive(true);
  pulse->transform()->set_localScale(engine::Vector3(1.0f, 1.0f, 1.0f));
  pulse->set_color(pulseProgressionDefaultColor);
  // The tween ends later, when the object may be gone, so the callback holds a Ref it can test.
  engine::Ref<engine::GameObject> pulseObject(pulse->gameObject());
  engine::Tweens::DOScale(pulse->transform(), pulseProgressionScale, pulseProgressionDuration)
      .SetDelay(pulseProgressionDelay)
      .OnComplete([pulseObject] {
        if (pulseObject) pulseObject->SetActive(false);
      });
  engine::Color clear = pulseProgressionDefaultColor;
  clear.a = 0.0f;
  engine::Tweens::DOColor(pulse, clear, pulseProgressionDuration)
      .SetDelay(pulseProgressionDelay)
      .SetEase(pulseProgressionColorEase);
}

// --- sculpt zones and the album ---

void UIManager::ShowSculptZoneFloatingText(const engine::Vector3& position) {
  engine::FloatingTextManager* texts = engine::FloatingTextManager::inst();
  if (!texts) return;
  texts->Show(sculptFloatingTextIndex, position + sculptFloatingTextOffset,
              Nivo::Txt::TextManager::T(sculptFloatingText, "global"));
}

void UIManager::OnPolaroidPlay(int level) {
  // RefreshUI does not touch the popup, so it has to be closed here before the chosen level is
  // built.
  SetActive(polaroidsPopup.get(), false);
  if (GameManager::inst) GameManager::inst->CreateLevel(level, true, true);
}
