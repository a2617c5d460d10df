// Customers: the counter of the environment scene and its customer. It
// creates the level's customer from its bundle, walks it in, hands it the
// finished item and shows its reaction, turns its head between the item and
// the camera, and sends it out again at the next menu.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "game/anim_player.h"
#include "game/camera_pose.h"
#include "game/character_emotion.h"
#include "game/customer.h"
#include "game/portrait.h"

namespace engine {
class Texture;
}

// For one level the calls come in order: Init, Play, Finish, then SayByeAndGo or Reset. The public
// fields are settings; the private ones hold run-time state and are not in the field list.
class Customers : public engine::Behaviour {
 public:
  // The avatar of the animators whose object name contains the filter.
  struct AvatarDefinition {
    ENGINE_FIELDS(AvatarDefinition, FIELD(animatorNameFilter), FIELD(avatar))

   public:
    // May stand anywhere in the name, and ASCII case is ignored.
    std::string animatorNameFilter;
    engine::Ref<engine::Avatar> avatar;
  };

 private:
  // Invoke is given method names as strings, so a method called that way must be in the invokables
  // list, and a rename has to change both.
  ENGINE_COMPONENT(Customers)
  ENGINE_FIELDS(Customers, FIELD(cam), FIELD(customerStartLocator), FIELD(customerDeskLocator),
                FIELD(customerResultLocator), FIELD(customerByeLocator), FIELD(resultLocator), FIELD(resultGiftLocator),
                FIELD(resultVip), FIELD(resultPortrait), FIELD(emotionsPrefab), FIELD(emotionsOffset),
                FIELD(emotionsScale), FIELD(avatarDefinitions), FIELD(controller), FIELD(customerIdles),
                FIELD(customerLayer), FIELD(customerAnimDelay), FIELD(shortCustomerOffset), FIELD(lookAtLerpDuration),
                FIELD(lookAtMinTimeChangeTarget), FIELD(lookAtMaxTimeChangeTarget), FIELD(lookAtWorldAxis),
                FIELD(lookAtResultTransform), FIELD(lookAtRotationOffset), FIELD(lookAtResultOffset),
                FIELD(portraitPrefab), FIELD(portraitHolderTransform), FIELD(resultHolderTransform),
                FIELD(portraitOffset), FIELD(portraitRotationOffset), FIELD(portraitScaleOffset), FIELD(resultOffset),
                FIELD(resultRotationOffset), FIELD(resultScaleOffset), FIELD(vipPrefab), FIELD(vipTransform),
                FIELD(vipOffset), FIELD(vipRotationOffset), FIELD(vipScaleOffset), FIELD(forbiddenCustomerIdle),
                FIELD(byeText), FIELD(overrideVipSpeech), FIELD(endCameraSettings))
  ENGINE_INVOKABLES(Customers, ENGINE_INVOKABLE(Customers, PlayInvoke),
                    ENGINE_INVOKABLE(Customers, CustomerHappyInvoke),
                    ENGINE_INVOKABLE(Customers, CustomerNeutralInvoke),
                    ENGINE_INVOKABLE(Customers, CustomerUnhappyInvoke))

 public:
  // Only the end pose and its reset use this camera. The customer looks at Camera::main, which
  // need not be the same one.
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Transform> customerStartLocator;
  engine::Ref<engine::Transform> customerDeskLocator;
  engine::Ref<engine::Transform> customerResultLocator;
  engine::Ref<engine::Transform> customerByeLocator;
  engine::Ref<engine::Transform> resultLocator;
  engine::Ref<engine::Transform> resultGiftLocator;
  // Where Finish moves the VIP prop and, below, the portrait. Left unset, each stays on the
  // customer's bone.
  engine::Ref<engine::Transform> resultVip;
  engine::Ref<engine::Transform> resultPortrait;
  engine::Ref<CharacterEmotion> emotionsPrefab;
  // Measured from the head bone, or from the character's root when there is no such bone.
  engine::Vector3 emotionsOffset{-0.2f, 1.0f, 0.0f};
  engine::Vector3 emotionsScale{1.0f, 1.0f, 1.0f};
  std::vector<AvatarDefinition> avatarDefinitions;
  // Optional; without it the character keeps the controller it came with.
  engine::Ref<engine::AnimatorController> controller;
  // Given only to characters that bring no Customer component of their own.
  std::vector<AnimPlayer::Idle> customerIdles;
  std::string customerLayer = "Customer";
  float customerAnimDelay = 0.5f;
  engine::Vector3 shortCustomerOffset{0.0f, 1.6f, 0.0f};
  float lookAtLerpDuration = 0.5f;
  // Should not be below lookAtLerpDuration: a switch in the middle of a turn starts the next one
  // from its full end pose, and the head jumps.
  float lookAtMinTimeChangeTarget = 2.0f;
  float lookAtMaxTimeChangeTarget = 5.0f;
  // The up direction for LookRotation, so it should not run parallel to the line between head and
  // target.
  engine::Vector3 lookAtWorldAxis{0.0f, 0.0f, 1.0f};
  // Alternative names for the same bone on different skeletons. GameManager::VerifyCustomers tests
  // characters against this list.
  std::vector<std::string> lookAtResultTransform{"TP Neck", "TK Neck"};
  engine::Vector3 lookAtRotationOffset{-90.0f, 0.0f, 0.0f};
  // Added to the stand's position, so by default the customer looks slightly below it.
  engine::Vector3 lookAtResultOffset{0.0f, -0.05f, 0.0f};
  engine::Ref<Portrait> portraitPrefab;
  std::vector<std::string> portraitHolderTransform{"TP L Hand", "TK L Hand"};
  // By default the same hand that holds the VIP prop; Finish frees it when resultVip is set.
  std::vector<std::string> resultHolderTransform{"TP R Hand", "TK R Hand"};
  engine::Vector3 portraitOffset{0.0f};
  engine::Vector3 portraitRotationOffset{0.0f};
  engine::Vector3 portraitScaleOffset{1.0f, 1.0f, 1.0f};
  engine::Vector3 resultOffset{0.0f};
  engine::Vector3 resultRotationOffset{0.0f};
  // A factor on the size the item's holder has on the stand, unlike the portrait and VIP scales,
  // which are set as they are.
  engine::Vector3 resultScaleOffset{0.775f, 0.775f, 0.775f};
  engine::Ref<engine::GameObject> vipPrefab;
  std::vector<std::string> vipTransform{"TP R Hand", "TK R Hand"};
  engine::Vector3 vipOffset{0.0f};
  engine::Vector3 vipRotationOffset{0.0f};
  engine::Vector3 vipScaleOffset{1.0f, 1.0f, 1.0f};
  // Taken out of the customer's idles by Finish, ASCII case ignored. Empty takes out none.
  std::string forbiddenCustomerIdle = "IdleWave";
  // Empty hides the bubble at the farewell.
  std::string byeText = "bye";
  // Used only when a VIP comes with an empty request.
  std::string overrideVipSpeech = "vipspeech";
  CameraSettings endCameraSettings;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Creates the level's customer at the spawn point, with its request bubble.
  void Init(int level, const std::string& customerResource, const std::string& request,
            const engine::Color& requestColor, engine::Texture* portrait, const engine::Color& portraitBorderColor,
            bool vip, bool gift);
  // The walk to the counter, after walkDelay seconds.
  void Play(float walkDelay);
  // With destroyAtTheEnd the customer is let go at once and destroyed when its walk ends; without
  // it the customer stays current. destroyVip counts only together with destroyAtTheEnd, while
  // destroyPortrait works either way.
  void SayByeAndGo(bool refused, bool teleportToDeskPosition, bool destroyAtTheEnd, bool takeResultIfAny,
                   bool destroyPortrait, bool destroyVip);
  // Hands the finished item over; the reaction follows customerAnimDelay later.
  void Finish(engine::GameObject* result, int numStars);
  void ShowCustomerEmotion(bool snap);
  // Stills the scene for the polaroid.
  void Freeze(bool hideCustomer, bool hidePortrait);
  engine::GameObject* GetResultRoot() const;
  // Null before Init, and again after a farewell with destroyAtTheEnd, even while the customer is
  // still walking off.
  Customer* GetCustomer() const { return currentCustomer.get(); }
  CharacterEmotion* GetEmotions() const { return currentEmotions.get(); }
  engine::GameObject* GetResult() const { return result.get(); }
  bool isShortCustomer() const { return shortCustomer; }
  void ResetCamera();
  void DestroyResult();
  void Reset();
  static void DestroyCustomer(Customer* customer);

  void PlayInvoke();
  void CustomerHappyInvoke();
  void CustomerNeutralInvoke();
  void CustomerUnhappyInvoke();

 private:
  Customer* CreateCustomer(int level, const std::string& customerResource, engine::Texture* portraitTexture,
                           const engine::Color& portraitBorderColor, bool vip);
  // Puts a template's copy on the first bone of `names`; null without one.
  engine::GameObject* AttachToBone(engine::GameObject* root, const engine::GameObject* prefab,
                                   const std::vector<std::string>& names, const engine::Vector3& offset,
                                   const engine::Vector3& rotationOffset, const engine::Vector3& scaleOffset,
                                   const char* what);
  // Goes with every MoveOnto or WalkTo of the customer after Init; without it a short customer
  // would drop back to the locator's height.
  engine::Vector3 Lift() const { return shortCustomer ? shortCustomerOffset : engine::Vector3(0.0f); }
  void SetCustomerState(Customer::State state);
  void ShowBubble(bool snap);

  // resultLocator or resultGiftLocator, by the gift flag of Init. SayByeAndGo also copies it as
  // the holder for the carried item.
  engine::Ref<engine::Transform> currentResultLocator;
  engine::Ref<Customer> currentCustomer;
  engine::Ref<CharacterEmotion> currentEmotions;
  // This prop and the portrait start on the customer's bones and may move to the result spots, so
  // each has its own reference to be destroyed by.
  engine::Ref<engine::GameObject> vip;
  engine::Ref<engine::GameObject> portrait;
  engine::Ref<engine::GameObject> result;
  // A bone of the current customer, so it is destroyed along with it.
  engine::Ref<engine::Transform> lookAt;
  bool finished = false;
  // The goal of the present turn after Finish: true for the item, false for the camera.
  bool lookAtResult = false;
  // This and changeLookAtTime are moments on the engine::Time::time() clock, not durations.
  float startLookAtLerp = 0.0f;
  float changeLookAtTime = 0.0f;
  // -1 until Finish gives a rating, which sets "not rated" apart from zero stars.
  int numStars = -1;
  bool shortCustomer = false;
  CameraSettings defaultCameraSettings;
  std::vector<engine::Ref<engine::GameObject>> toDestroyOnDisable;
};
