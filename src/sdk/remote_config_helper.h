// RemoteConfigHelper: the stand-in of the publisher SDK's remote
// configuration. Its ready notice comes once the values are in, or after
// about a second without them; a listener that subscribes after the notice
// was given gets it replayed once, in the next frame, so nobody waits for a
// notice that already went by.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/event.h"

class RemoteConfigHelper {
 public:
  // The ready notice (true: the remote values are in). It may come more than
  // once (a time-out, then late values).
  class ReadyNotice {
   public:
    template <class T>
    void Add(T* target, void (T::*method)(bool)) {
      if (!target) return;
      event_.Add(target, method);
      if (raised_) Late().Add(target, method);
    }
    template <class T>
    void Remove(T* target, void (T::*method)(bool)) {
      event_.Remove(target, method);
      if (late_) late_->Remove(target, method);
    }
    void Add(void (*function)(bool));
    void Remove(void (*function)(bool));
    engine::EventToken Add(std::function<void(bool)> handler, const engine::Object* owner = nullptr);
    void Remove(engine::EventToken token);
    bool HasListeners() const { return event_.HasListeners(); }

    // True once the notice has been given; value() is the last one given.
    bool raised() const { return raised_; }
    bool value() const { return value_; }

    // --- for the SDK ---
    // Gives the notice to every listener.
    void Raise(bool ready);
    // Replays the last notice to the listeners that came after it.
    void ReplayToLateListeners();
    void ResetForTests();

   private:
    engine::Event<bool>& Late();
    engine::Event<bool> event_;
    std::unique_ptr<engine::Event<bool>> late_;
    std::map<engine::EventToken, engine::EventToken> lateTokens_;
    bool raised_ = false;
    bool value_ = false;
  };

  static ReadyNotice OnRemoteReady;

  // The remote value of `key`, or `def` when there is none (or it is not a
  // whole number / a bool).
  static int GetInt(const std::string& key, int def);
  static bool GetBool(const std::string& key, bool def);
  // True once the remote values are in.
  static bool hasRemoteValues();

  // --- for the SDK's set-up ---
  // Starts waiting (now, in real time) and pumps the wait once a frame.
  static void StartWaiting();
  // One frame of the wait: values coming in, the time-out, the replays.
  static void Pump();
  static void ResetForTests();
};
