// UIEvent<Args...>: the notice a control raises (a button's click, a toggle's
// value change, an input field's end of edit). Listeners added in code are
// members bound to an object, or callables under a token; persistent calls
// come from data files and call a behaviour's method by name (the methods a
// class lists with ENGINE_INVOKABLES), without arguments. Copying a control
// copies its persistent calls only, as content expects of a duplicate.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"

namespace engine {

// One call set up in a data file: a method of a behaviour, by name.
struct PersistentCall {
  ENGINE_FIELDS(PersistentCall, FIELD(target), FIELD(method))
 public:
  Ref<Behaviour> target;
  std::string method;

  // Calls the method; an unknown name logs an error. A missing target is skipped.
  void Call() const {
    Behaviour* b = target.get();
    if (!b) return;
    for (const InvokableMethod& m : b->Invokables())
      if (method == m.name) {
        m.call(b);
        return;
      }
    Debug::LogError(std::string("UI event: ") + b->TypeName() + " on '" + (b->gameObject() ? b->gameObject()->name() : "") +
                    "' has no invokable method '" + method + "'");
  }
};

template <class... Args>
class UIEvent {
  ENGINE_FIELDS(UIEvent, FIELD_AS("calls", persistent_))

 public:
  template <class T>
  void AddListener(T* target, void (T::*method)(Args...)) {
    runtime_.Add(target, method);
  }
  template <class T>
  void RemoveListener(T* target, void (T::*method)(Args...)) {
    runtime_.Remove(target, method);
  }
  // A callable; keep the token to remove it. With an owner, the listener is
  // dropped once the owner is destroyed.
  template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_pointer_v<std::decay_t<F>>)
  EventToken AddListener(F&& listener, const Object* owner = nullptr) {
    return runtime_.Add(std::forward<F>(listener), owner);
  }
  void AddListener(void (*function)(Args...)) { runtime_.Add(function); }
  void RemoveListener(void (*function)(Args...)) { runtime_.Remove(function); }
  void RemoveListener(EventToken token) { runtime_.Remove(token); }
  // Drops the listeners added in code; persistent calls stay.
  void RemoveAllListeners() { runtime_.Clear(); }

  // Persistent calls run first, then the listeners added in code.
  void Invoke(Args... args) {
    std::vector<PersistentCall> calls = persistent_;
    for (const PersistentCall& c : calls) c.Call();
    runtime_.Raise(args...);
  }

  void AddPersistentListener(Behaviour* target, std::string method) {
    PersistentCall call;
    call.target = target;
    call.method = std::move(method);
    persistent_.push_back(std::move(call));
  }
  int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  // Listeners added in code.
  int listenerCount() const { return static_cast<int>(runtime_.count()); }

 private:
  std::vector<PersistentCall> persistent_;
  Event<Args...> runtime_;
};

}  // namespace engine
