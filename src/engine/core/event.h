// Event<Args...>: a multicast notice, static or per instance. Handlers are
// members bound to an Object (compared by object and method, so adding twice
// keeps one; a destroyed target is skipped and dropped), free functions, or
// lambdas registered under a token. Raising walks a snapshot, so handlers may
// add or remove handlers while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Identifies a lambda handler for removal.
using EventToken = std::uint64_t;

template <class... Args>
class Event {
 public:
  Event() = default;
  // Copying an event (for example with the component that owns it) starts
  // the copy with no handlers: listeners subscribed to the original only.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    AddMember(target, method);
  }
  template <class T>
  void Add(T* target, void (T::*method)(Args...) const) {
    AddMember(target, method);
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    RemoveKey(target ? target->link().get() : nullptr, KeyOf(method));
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...) const) {
    RemoveKey(target ? target->link().get() : nullptr, KeyOf(method));
  }

  void Add(void (*function)(Args...)) {
    if (!function) return;
    Key key = KeyOf(function);
    if (Find(nullptr, key) >= 0) return;
    Mutable().push_back(Handler{nullptr, key, 0, false, [function](Args... a) { function(a...); }});
  }
  void Remove(void (*function)(Args...)) { RemoveKey(nullptr, KeyOf(function)); }

  // A lambda or other callable; remove it with the token. When `owner` is
  // given, the handler is dropped once the owner is destroyed.
  template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_pointer_v<std::decay_t<F>>)
  EventToken Add(F&& handler, const Object* owner = nullptr) {
    EventToken token = ++nextToken_;
    Mutable().push_back(Handler{owner ? owner->link() : nullptr, Key{}, token, owner != nullptr,
                                std::function<void(Args...)>(std::forward<F>(handler))});
    return token;
  }
  void Remove(EventToken token) {
    if (!handlers_ || token == 0) return;
    for (std::size_t i = 0; i < handlers_->size(); ++i)
      if ((*handlers_)[i].token == token) {
        auto& list = Mutable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        ++removals_;
        return;
      }
  }

  // Calls every handler present when the raise began, in the order added.
  void Raise(Args... args) {
    if (!handlers_ || handlers_->empty()) return;
    std::shared_ptr<const std::vector<Handler>> snapshot = handlers_;
    const std::uint64_t removalsAtStart = removals_;
    bool sawDead = false;
    for (const Handler& h : *snapshot) {
      if (h.bound && (!h.target || !h.target->object)) {
        sawDead = true;
        continue;
      }
      if (removals_ != removalsAtStart && !StillPresent(h)) continue;
      h.call(args...);
    }
    if (sawDead) DropDead();
  }
  void operator()(Args... args) { Raise(args...); }

  bool HasListeners() const { return handlers_ && !handlers_->empty(); }
  std::size_t count() const { return handlers_ ? handlers_->size() : 0; }
  void Clear() {
    handlers_.reset();
    ++removals_;
  }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Handler {
    std::shared_ptr<ObjectLink> target;
    Key key;
    EventToken token;
    bool bound;
    std::function<void(Args...)> call;
  };

  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key), "member pointer too large for an event key");
    Key key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  template <class T, class M>
  void AddMember(T* target, M method) {
    if (!target) return;
    Key key = KeyOf(method);
    if (Find(target->link().get(), key) >= 0) return;
    std::shared_ptr<ObjectLink> link = target->link();
    ObjectLink* raw = link.get();
    Mutable().push_back(Handler{std::move(link), key, 0, true, [raw, method](Args... a) {
                                  (static_cast<T*>(raw->object)->*method)(a...);
                                }});
  }

  int Find(const ObjectLink* target, const Key& key) const {
    if (!handlers_) return -1;
    const auto& list = *handlers_;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].token == 0 && list[i].target.get() == target && list[i].key == key)
        return static_cast<int>(i);
    return -1;
  }

  void RemoveKey(const ObjectLink* target, const Key& key) {
    int i = Find(target, key);
    if (i < 0) return;
    auto& list = Mutable();
    list.erase(list.begin() + i);
    ++removals_;
  }

  // The list to change: copied first when a raise still walks the current one.
  std::vector<Handler>& Mutable() {
    if (!handlers_) {
      handlers_ = std::make_shared<std::vector<Handler>>();
    } else if (handlers_.use_count() > 1) {
      handlers_ = std::make_shared<std::vector<Handler>>(*handlers_);
    }
    return const_cast<std::vector<Handler>&>(*handlers_);
  }

  // A handler removed by an earlier handler of the same raise is not called.
  bool StillPresent(const Handler& h) const {
    if (!handlers_) return false;
    for (const Handler& live : *handlers_)
      if (live.token == h.token && live.target == h.target && live.key == h.key) return true;
    return false;
  }

  void DropDead() {
    std::erase_if(Mutable(), [](const Handler& h) { return h.bound && (!h.target || !h.target->object); });
  }

  std::shared_ptr<const std::vector<Handler>> handlers_;
  EventToken nextToken_ = 0;
  std::uint64_t removals_ = 0;
};

}  // namespace engine
