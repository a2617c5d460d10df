/*
 * Takes the current customer through the counter scene, from its asset bundle to its farewell.
 * Init builds the character and fills currentCustomer, currentEmotions (its bubble) and lookAt
 * (its head bone); Play, Finish and SayByeAndGo then work on those shared references. Delayed
 * steps run through Invoke, and Play, Finish and OnDisable cancel what is still pending.
 * LateUpdate turns the head bone according to `finished`, which Finish sets and Init and Reset
 * clear. Reset destroys the customer, its props and the item, and puts the camera back.
 */
#include "game/customers.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/ascii_case.h"
#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/asset_bundle.h"
#include "engine/physics/capsule_collider.h"
#include "game/bundles_shaders_patcher.h"
#include "game/camera_blend.h"
#include "game/manage_bundle.h"
#include "game/model_item.h"
#include "support/helpers/helpers.h"
#include "support/ui/simple_ui_animator.h"

namespace {

using Nivo::Helpers::Helpers;

// Puts `source` at the target's position (plus `lift`) and rotation.
void MoveOnto(engine::Transform* source, const engine::Transform* target, const engine::Vector3& lift) {
  // A locator that isn't set leaves the source where it stands, so callers can pass optional
  // locators unchecked.
  if (!source || !target) return;
  source->set_position(target->position() + lift);
  source->set_rotation(target->rotation());
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Changes ASCII letters only; both sides of the avatar filter comparison go through it.
std::string Lower(std::string text) {
  for (char& c : text) c = engine::AsciiLower(c);
  return text;
}

// The object is gone at once, not at the end of the frame, so the reference can be refilled right
// after the call.
void DestroyObjectNow(engine::Ref<engine::GameObject>& object) {
  if (object) engine::Object::DestroyImmediate(object.get());
  object = nullptr;
}

}  // namespace

// Captured before Finish can move the camera to its end pose; ResetCamera returns to these
// settings.
void Customers::Awake() {
  if (cam) defaultCameraSettings = CameraBlender::CaptureSettings(cam.get());
}

// Customers sent off for good are no longer in currentCustomer, so this list is what still reaches
// those whose walk is cut short. References to customers already destroyed test as empty and are
// skipped.
void Customers::OnDisable() {
  CancelInvoke();
  for (engine::Ref<engine::GameObject>& leaving : toDestroyOnDisable)
    if (leaving) engine::Object::DestroyImmediate(leaving.get());
  toDestroyOnDisable.clear();
}

// Clears the rating and the emotion before building, so a failed bundle leaves nothing of the last
// customer's reaction. Request text gives a Text bubble, no text an Idle one, and a VIP without a
// request speaks overrideVipSpeech.
void Customers::Init(int level, const std::string& customerResource, const std::string& request,
                     const engine::Color& requestColor, engine::Texture* portraitTexture,
                     const engine::Color& portraitBorderColor, bool isVip, bool gift) {
  finished = false;
  numStars = -1;
  currentResultLocator = gift ? resultGiftLocator : resultLocator;
  // Both stands are hidden, not only the chosen one, since the level before may have used the
  // other. Finish shows the current one.
  if (resultLocator) resultLocator->gameObject()->SetActive(false);
  if (resultGiftLocator) resultGiftLocator->gameObject()->SetActive(false);
  currentEmotions = nullptr;
  Customer* customer = CreateCustomer(level, customerResource, portraitTexture, portraitBorderColor, isVip);
  // Without a customer (its bundle failed) there is nothing more to set up.
  if (!customer) return;
  // A character without a capsule collider, inactive children included, counts as short and is
  // raised. The flag outlives this call: Lift adds the same offset at the desk and at the result
  // spot.
  shortCustomer = customer->gameObject()->GetComponentInChildren<engine::CapsuleCollider>(true) == nullptr;
  if (shortCustomer) customer->transform()->set_position(customer->transform()->position() + shortCustomerOffset);
  // Has to follow CreateCustomer, which hangs the bubble on the character.
  currentEmotions = customer->gameObject()->GetComponentInChildren<CharacterEmotion>(true);
  if (!currentEmotions) return;
  std::string text = request;
  if (isVip && text.empty()) text = overrideVipSpeech;
  // Hidden until the customer arrives. The callback in PlayInvoke shows Text bubbles only, so an
  // Idle one stays hidden there.
  currentEmotions->gameObject()->SetActive(false);
  if (!text.empty()) {
    currentEmotions->currentEmotionText = text;
    if (currentEmotions->emotionText) currentEmotions->emotionText->set_color(requestColor);
    currentEmotions->currentEmotion = CharacterEmotion::Type::Text;
  } else {
    currentEmotions->currentEmotionText.clear();
    currentEmotions->currentEmotion = CharacterEmotion::Type::Idle;
  }
}

// Returns null, with the error logged, when the bundle or its character can't be had. An earlier
// customer should be gone by now, through Reset or a farewell, because currentCustomer is simply
// overwritten.
Customer* Customers::CreateCustomer(int level, const std::string& customerResource, engine::Texture* portraitTexture,
                                    const engine::Color& portraitBorderColor, bool isVip) {
  const std::string path = ModelItem::GetAssetBundlesPath() + "/" + customerResource;
  engine::AssetBundle* bundle = ManageBundle::LoadFromFile(path);
  if (!bundle) {
    engine::Debug::LogError("Coulnd't load customer bundle: " + path);
    return nullptr;
  }
  std::vector<engine::Object*> assets = bundle->LoadAllAssets();
  auto* prefab = assets.empty() ? nullptr : dynamic_cast<engine::GameObject*>(assets.front());
  if (!prefab) {
    engine::Debug::LogError("Coulnd't load customer bundle: " + path + " (its first asset is not a character)");
    // No ManageBundle component holds the bundle yet, so the reference from the load is given back
    // by hand.
    ManageBundle::AddRef(bundle, -1);
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(prefab);
  // Stays inactive until the layer, props and bubble are in place, so no frame shows a half-built
  // character.
  go->SetActive(false);
  go->AddComponent<ManageBundle>()->SetBundle(bundle);
  BundlesShadersPatcher::PatchShaders(go);
  go->transform()->SetParent(transform(), true);
  MoveOnto(go->transform(), customerStartLocator.get(), engine::Vector3(0.0f));
  engine::Animator* anim = go->GetComponentInChildren<engine::Animator>(true);
  if (!anim) engine::Debug::LogError("Customer " + go->name() + " from " + path + " has no animator");
  Customer* customer = go->GetComponent<Customer>();
  // Each customer gets its own idle list, so taking an idle out of one
  // leaves the authored list alone.
  if (!customer) {
    customer = go->AddComponent<Customer>();
    customer->idles = customerIdles;
  }
  customer->level = level;
  if (anim) {
    // MoveOnto and WalkTo decide where the customer stands; root motion in the clips would move it
    // as well.
    anim->applyRootMotion = false;
    if (controller) anim->set_runtimeAnimatorController(controller.get());
    // The first matching entry wins, so narrow filters must stand before wide ones: with "man"
    // listed before "woman", an animator named "Woman" takes the "man" avatar.
    const std::string animatorName = Lower(anim->gameObject()->name());
    for (const AvatarDefinition& def : avatarDefinitions) {
      if (animatorName.find(Lower(def.animatorNameFilter)) == std::string::npos) continue;
      anim->avatar = def.avatar;
      break;
    }
  }
  customer->SetAnimator(anim, false);
  if (!customerLayer.empty()) {
    // An unknown layer gives a negative index, and the character keeps its own layers. The
    // portrait, VIP prop and bubble are attached later, so this step doesn't reach them.
    const int layer = engine::LayerMask::NameToLayer(customerLayer);
    if (layer >= 0) Helpers::SetLayerRecursive(go, layer);
  }
  if (portraitTexture && portraitPrefab) {
    // Finish may have moved the old portrait to resultPortrait, where it no longer goes away with
    // its customer, so it is destroyed before the reference is overwritten.
    DestroyObjectNow(portrait);
    portrait = AttachToBone(go, portraitPrefab->gameObject(), portraitHolderTransform, portraitOffset,
                            portraitRotationOffset, portraitScaleOffset, "portrait");
    if (portrait)
      if (auto* p = portrait->GetComponent<Portrait>()) p->InitWith(portraitTexture, portraitBorderColor);
  }
  if (isVip && vipPrefab) {
    DestroyObjectNow(vip);
    vip = AttachToBone(go, vipPrefab.get(), vipTransform, vipOffset, vipRotationOffset, vipScaleOffset, "vip prefab");
  }
  lookAt = Helpers::FindInChildren(go->transform(), &lookAtResultTransform);
  if (!lookAt)
    engine::Debug::LogError("Couldn't find transform: " + Names(lookAtResultTransform) + " to look at, in " +
                            go->name());
  if (emotionsPrefab) {
    engine::GameObject* bubble = engine::Instantiate(emotionsPrefab->gameObject());
    // Without a head bone the bubble hangs on the character's root. The pose is set after
    // parenting, so emotionsOffset counts from whichever parent it got.
    bubble->transform()->SetParent(lookAt ? lookAt.get() : go->transform(), true);
    bubble->transform()->set_localPosition(emotionsOffset);
    bubble->transform()->set_localRotation(engine::Quat::Identity());
    bubble->transform()->set_localScale(emotionsScale);
  }
  go->SetActive(true);
  currentCustomer = customer;
  return customer;
}

// The offsets are in the bone's space, and scaleOffset replaces the template's own local scale. A
// null return leaves `portrait` or `vip` empty, which Finish and Freeze allow for.
engine::GameObject* Customers::AttachToBone(engine::GameObject* root, const engine::GameObject* prefab,
                                            const std::vector<std::string>& names, const engine::Vector3& offset,
                                            const engine::Vector3& rotationOffset, const engine::Vector3& scaleOffset,
                                            const char* what) {
  engine::Transform* bone = Helpers::FindInChildren(root->transform(), &names);
  if (!bone) {
    engine::Debug::LogError("Couldn't find transform: " + Names(names) + " to attach " + what);
    return nullptr;
  }
  engine::GameObject* copy = engine::Instantiate(prefab);
  copy->transform()->SetParent(bone, false);
  copy->transform()->set_localPosition(offset);
  copy->transform()->set_localRotation(engine::Quat::Euler(rotationOffset));
  copy->transform()->set_localScale(scaleOffset);
  return copy;
}

// A second call restarts the delay instead of queueing a second walk.
void Customers::Play(float walkDelay) {
  CancelInvoke();
  Invoke("PlayInvoke", walkDelay);
}

void Customers::PlayInvoke() {
  // Checked here and not in Play, because the customer can leave during the delay.
  if (!currentCustomer || !customerDeskLocator) return;
  // The walk can end after this object or its customer is gone, so the callback holds a reference
  // it can test.
  engine::Ref<Customers> self(this);
  currentCustomer->WalkTo(customerDeskLocator->position() + Lift(), true, [self] {
    if (!self || !self->currentCustomer) return;
    if (engine::Camera* main = engine::Camera::main())
      self->currentCustomer->Lookat(main->transform()->position(), false);
    CharacterEmotion* bubble = self->currentEmotions.get();
    if (bubble && bubble->currentEmotion == CharacterEmotion::Type::Text && !bubble->currentEmotionText.empty())
      self->ShowBubble(false);
  });
}

void Customers::ShowBubble(bool snap) {
  if (!currentEmotions) return;
  currentEmotions->gameObject()->SetActive(true);
  if (snap)
    if (auto* slide = currentEmotions->gameObject()->GetComponent<SimpleUIAnimator>()) slide->Snap();
}

// Takes newResult over: it stays in `result` until it is destroyed, replaced or carried off by the
// customer. Null destroys the held item and leaves none. The customer, item and props jump to
// their result spots at once; only the reaction waits.
void Customers::Finish(engine::GameObject* newResult, int stars) {
  if (!currentCustomer) {
    engine::Debug::LogError("Cannot finish, no customer. Aborting");
    return;
  }
  numStars = stars;
  if (cam) CameraBlender::ApplySettings(endCameraSettings, cam.get(), true);
  MoveOnto(currentCustomer->transform(), customerResultLocator.get(), Lift());
  // Handing over the item already held keeps it.
  if (result.get() != newResult) {
    DestroyResult();
    result = newResult;
  }
  if (result && currentResultLocator) {
    MoveOnto(result->transform(), currentResultLocator.get(), engine::Vector3(0.0f));
    result->transform()->SetParent(currentResultLocator.get(), true);
  }
  // On resultVip the prop is off the customer's hand, so destroying the customer no longer removes
  // it; `vip` must be destroyed itself.
  if (vip && resultVip) {
    MoveOnto(vip->transform(), resultVip.get(), engine::Vector3(0.0f));
    vip->transform()->SetParent(resultVip.get(), true);
  }
  if (portrait && resultPortrait) {
    MoveOnto(portrait->transform(), resultPortrait.get(), engine::Vector3(0.0f));
    portrait->transform()->SetParent(resultPortrait.get(), true);
  }
  finished = true;
  const float now = engine::Time::time();
  // With the default range of 2 to 5, a Finish at time 10 puts the first change of gaze between 12
  // and 15.
  changeLookAtTime = now + engine::Random::Range(lookAtMinTimeChangeTarget, lookAtMaxTimeChangeTarget);
  startLookAtLerp = now;
  if (currentResultLocator) currentResultLocator->gameObject()->SetActive(true);
  if (!forbiddenCustomerIdle.empty()) {

    // Done before SetState, so the Idle state starts with the shortened list. An entry of another
    // type with the same state name stays.
    std::erase_if(currentCustomer->idles, [&](const AnimPlayer::Idle& idle) {
      return idle.type == AnimPlayer::Idle::Type::Idle && engine::EqualsIgnoringAsciiCase(idle.stateName, forbiddenCustomerIdle);
    });
  }
  currentCustomer->SetState(Customer::State::Idle, true);
  if (currentEmotions) currentEmotions->gameObject()->SetActive(false);
  // Drops a walk or an earlier reaction still waiting. Two stars or more then lead to Happy, one
  // to Neutral, and zero or less to Unhappy.
  CancelInvoke();
  Invoke(stars > 1 ? "CustomerHappyInvoke" : stars == 1 ? "CustomerNeutralInvoke" : "CustomerUnhappyInvoke",
         customerAnimDelay);
  if (currentResultLocator) currentCustomer->Lookat(currentResultLocator->position(), true);
}

// The customer can be gone when a delayed reaction fires, so the check sits here for all three
// invokables.
void Customers::SetCustomerState(Customer::State state) {
  if (currentCustomer) currentCustomer->SetState(state, false);
}
void Customers::CustomerHappyInvoke() { SetCustomerState(Customer::State::Happy); }
void Customers::CustomerNeutralInvoke() { SetCustomerState(Customer::State::Neutral); }
void Customers::CustomerUnhappyInvoke() { SetCustomerState(Customer::State::Unhappy); }

// Uses the same star limits as Finish, so the two must change together. At -1 there is no rating
// yet and nothing is shown.
void Customers::ShowCustomerEmotion(bool snap) {
  if (!currentEmotions || numStars == -1) return;
  currentEmotions->currentEmotion = numStars > 1    ? CharacterEmotion::Type::Happy
                                    : numStars == 1 ? CharacterEmotion::Type::Neutral
                                                    : CharacterEmotion::Type::Unhappy;
  ShowBubble(snap);
}

void Customers::SayByeAndGo(bool refused, bool teleportToDeskPosition, bool destroyAtTheEnd, bool takeResultIfAny,
                            bool destroyPortrait, bool destroyVip) {
  Customer* customer = currentCustomer.get();
  if (!customer) return;
  // Undoes what Freeze did to the customer, before the farewell needs its animator and component
  // running.
  if (customer->anim) customer->anim->speed = 1.0f;
  customer->set_enabled(true);
  customer->gameObject()->SetActive(true);
  if (teleportToDeskPosition) MoveOnto(customer->transform(), customerDeskLocator.get(), Lift());
  // Without a bye locator the target is the customer's own position, so it says goodbye on the
  // spot.
  const engine::Vector3 target = customerByeLocator ? customerByeLocator->position() : customer->transform()->position();
  if (destroyAtTheEnd) {
    // The callback needs its own reference, since currentCustomer is cleared below while the walk
    // goes on.
    engine::Ref<Customer> leaving(customer);
    customer->SayBye(target, refused, true, [leaving] { DestroyCustomer(leaving.get()); });
    toDestroyOnDisable.emplace_back(customer->gameObject());
  } else {
    customer->SayBye(target, refused, true, nullptr);
  }
  bool tookResult = false;
  engine::Transform* hand = Helpers::FindInChildren(customer->transform(), &resultHolderTransform);
  if (takeResultIfAny && currentResultLocator && hand && result) {
    // The item comes off the stand before the stand is copied; otherwise the copy would hold a
    // second item. It then goes under the copy, which is put in the hand.
    result->transform()->SetParent(nullptr, true);
    engine::GameObject* holder = engine::Instantiate(currentResultLocator->gameObject());
    holder->SetActive(true);
    result->transform()->SetParent(holder->transform(), true);
    result->transform()->set_localPosition(engine::Vector3(0.0f));
    result->transform()->set_localRotation(engine::Quat::Identity());
    holder->transform()->SetParent(hand, true);
    holder->transform()->set_localPosition(resultOffset);
    holder->transform()->set_localRotation(engine::Quat::Euler(resultRotationOffset));
    // Multiplied, not set: parenting with the world pose kept has already fitted the local scale
    // to the hand, so 0.775 means 77.5% of the size on the stand.
    holder->transform()->set_localScale(holder->transform()->localScale() * resultScaleOffset);
    tookResult = true;
  }
  if (destroyPortrait) DestroyObjectNow(portrait);
  if (currentEmotions) {
    if (byeText.empty()) {
      currentEmotions->gameObject()->SetActive(false);
    } else {
      currentEmotions->currentEmotion = CharacterEmotion::Type::Text;
      currentEmotions->currentEmotionText = byeText;
      currentEmotions->gameObject()->SetActive(true);
      currentEmotions->RefreshUI();
    }
  }
  // From here the leaving customer belongs to its callback and toDestroyOnDisable, out of reach of
  // LateUpdate and Reset. A carried item is let go without being destroyed, or Reset would take it
  // out of the customer's hand.
  if (destroyAtTheEnd) {
    currentCustomer = nullptr;
    currentEmotions = nullptr;
    if (tookResult) result = nullptr;
    if (destroyVip) DestroyObjectNow(vip);
  }
}

// Speed 0 holds the animated pose, and the disabled component makes LateUpdate return early, so
// the head holds still too.
void Customers::Freeze(bool hideCustomer, bool hidePortrait) {
  if (Customer* customer = currentCustomer.get()) {
    if (customer->anim) customer->anim->speed = 0.0f;
    customer->set_enabled(false);
    if (hideCustomer) customer->gameObject()->SetActive(false);
  }
  if (hidePortrait && resultPortrait) resultPortrait->gameObject()->SetActive(false);
  if (vip)
    for (engine::ParticleSystem* particles : vip->GetComponentsInChildren<engine::ParticleSystem>(true))
      if (particles->isPlaying()) particles->Pause();
}

engine::GameObject* Customers::GetResultRoot() const {
  return currentResultLocator ? currentResultLocator->gameObject() : nullptr;
}

void Customers::ResetCamera() {
  if (cam) CameraBlender::ApplySettings(defaultCameraSettings, cam.get(), false);
}

void Customers::DestroyResult() { DestroyObjectNow(result); }

void Customers::Reset() {
  finished = false;
  numStars = -1;
  ResetCamera();
  // Props still on the customer's bones go with it; those Finish moved to the result spots are
  // destroyed by the calls below.
  DestroyCustomer(currentCustomer.get());
  currentCustomer = nullptr;
  currentEmotions = nullptr;
  DestroyObjectNow(vip);
  DestroyObjectNow(portrait);
  DestroyObjectNow(result);
}

void Customers::DestroyCustomer(Customer* customer) {
  if (customer) engine::Object::DestroyImmediate(customer->gameObject());
}

void Customers::LateUpdate() {
  Customer* customer = currentCustomer.get();
  if (!customer || !customer->enabled() || !lookAt) return;
  // On the way to the desk the walk keeps the head. After Finish walking no longer matters.
  if (!finished && customer->isWalking()) return;
  engine::Camera* main = engine::Camera::main();
  if (!main) return;
  const engine::Vector3 head = lookAt->position();
  const engine::Quaternion offset = engine::Quat::Euler(lookAtRotationOffset);
  // The direction runs from the target to the head, so forward points away from the target;
  // lookAtRotationOffset then turns the result to suit the bone's own axes.
  auto towards = [&](const engine::Vector3& point) {
    return engine::Quat::LookRotation(head - point, lookAtWorldAxis) * offset;
  };
  const engine::Quaternion cameraRotation = towards(main->transform()->position());
  const float now = engine::Time::time();
  // Keeps a zero duration from dividing by zero.
  const float duration = std::max(lookAtLerpDuration, 1e-4f);
  if (!finished) {
    // Squaring makes the turn start slowly: with a duration of 0.5, t is 0.5 after 0.25 seconds
    // and the weight only 0.25.
    const float t = engine::Mathf::Clamp01((now - customer->GetStateChangeTime()) / duration);
    lookAt->set_rotation(engine::Quat::Slerp(lookAt->rotation(), cameraRotation, t * t));
    return;
  }
  const engine::Quaternion itemRotation =
      currentResultLocator ? towards(currentResultLocator->position() + lookAtResultOffset) : cameraRotation;
  // Weight 0 faces the item and 1 the camera. When the item is the goal u is mirrored: 0.1 seconds
  // into a turn of 0.5, u goes from 0.2 to 0.8 and the weight is 0.64.
  float u = engine::Mathf::Clamp01((now - startLookAtLerp) / duration);
  if (lookAtResult) u = 1.0f - u;
  lookAt->set_rotation(engine::Quat::Slerp(itemRotation, cameraRotation, u * u));
  // Flag and start time change together, so the next turn begins where this one ended: a finished
  // turn to the camera has u at 1, and the mirrored one starts at 1.
  if (now >= changeLookAtTime) {
    lookAtResult = !lookAtResult;
    startLookAtLerp = now;
    changeLookAtTime = now + engine::Random::Range(lookAtMinTimeChangeTarget, lookAtMaxTimeChangeTarget);
  }
}
