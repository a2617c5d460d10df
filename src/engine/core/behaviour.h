// Behaviour: a component with the enabled flag and the script callbacks
// (creation, enable, start, the per-frame phases, disable, destroy and the
// application notices), routines and delayed calls by method name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
class Collider;
class Collision;
class GameObject;

// One method a behaviour offers to Invoke by name.
struct InvokableMethod {
  const char* name;
  void (*call)(Behaviour*);
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;
  const char* TypeName() const override { return "Behaviour"; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;

  // --- routines ---
  // Runs the routine at once up to its first suspension. On an inactive
  // object it logs an error and returns an empty handle.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();

  // --- delayed calls by method name, on scaled time ---
  void Invoke(std::string_view methodName, float time);
  void InvokeRepeating(std::string_view methodName, float time, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view methodName);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view methodName) const;

  // The methods this class offers to Invoke; list them once per class with
  // ENGINE_INVOKABLE.
  virtual std::span<const InvokableMethod> Invokables() const { return {}; }

  // --- callbacks ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame phases. A class that does not override one of them leaves
  // that phase's list after its first call, so the phase costs it nothing.
  // An override must not call these base versions: that would take the
  // behaviour out of the phase.
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Physics notices (sent by the physics library to the objects involved).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnParticleCollision(GameObject* /*other*/) {}
  // Pointer notices on this object's colliders (sent by the input library).
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseUpAsButton() {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseExit() {}
  virtual void OnMouseOver() {}

  bool started() const { return started_; }

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
  Behaviour& operator=(const Behaviour&) = delete;

 private:
  friend class World;
  friend class GameObject;
  void InternalAwake() override;
  void InternalActivate() override;
  void InternalDeactivate() override;
  void InternalDestroy() override;
  void RunEnable();
  void RunDisable();
  // Tells the world whether the per-frame phases should call this behaviour.
  void RefreshUpdatable();

  bool enabled_ = true;
  bool awakeCalled_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool runnable_ = false;  // enabled, started and not being destroyed: the phases call it
  int slot_ = -1;          // index in the world's list of behaviours
  int phaseSlot_[3] = {-1, -1, -1};  // index in each phase list (World::Phase)
};

// The script base that game components derive from.
using MonoBehaviour = Behaviour;

}  // namespace engine

// One entry of an Invokables() list: the method's name and a call to it.
#define ENGINE_INVOKABLE(Class, Method) \
  ::engine::InvokableMethod { #Method, [](::engine::Behaviour* b) { static_cast<Class*>(b)->Method(); } }

// Declares the methods of a class that Invoke may call by name.
#define ENGINE_INVOKABLES(Class, ...)                                                   \
 public:                                                                                \
  std::span<const ::engine::InvokableMethod> Invokables() const override {              \
    static const ::engine::InvokableMethod list[] = {__VA_ARGS__};                      \
    return list;                                                                        \
  }                                                                                     \
                                                                                        \
 private:
