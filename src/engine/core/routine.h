// Routines: game code that runs over several frames, written as C++20
// coroutines returning Routine. A routine waits with co_await on one of the
// waits below, on another routine, or on an asynchronous operation. The
// frame loop resumes it at the matching point of the frame; stopping it
// destroys its frame, so RAII guards inside it run.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"

namespace engine {

class Behaviour;
struct RoutineState;

// What a suspended routine waits for.
enum class WaitKind {
  None,
  NextFrame,
  ScaledSeconds,
  RealSeconds,
  Until,
  While,
  EndOfFrame,
  FixedStep,
  Child,
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Hands the frame over (to the scheduler).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine inside another runs it as a child of the same owner;
  // stopping the parent stops the child.
  bool await_ready();
  void await_suspend(Handle parent);
  void await_resume() {}

 private:
  Handle handle_;
  std::shared_ptr<RoutineState> child_;
};

// A started routine, as StartCoroutine returns it: it can be stopped, tested
// for being alive, and awaited by another routine.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  // True while the routine has neither finished nor been stopped.
  bool running() const;
  explicit operator bool() const { return running(); }
  friend bool operator==(const Coroutine& a, const Coroutine& b) {
    return a.state_.lock() == b.state_.lock();
  }

  bool await_ready() const { return !running(); }
  void await_suspend(Routine::Handle waiter) const;
  void await_resume() const {}

  std::shared_ptr<RoutineState> state() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

// --- the waits ---
struct WaitBase {
  bool await_ready() const { return false; }
  void await_resume() const {}
};

// Resumes in the next frame (after Update).
struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// Scaled seconds: waits while the game is paused.
struct WaitForSeconds : WaitBase {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  void await_suspend(Routine::Handle h) const;
};
// Real seconds: goes on while the game is paused.
struct WaitForSecondsRealtime : WaitBase {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  void await_suspend(Routine::Handle h) const;
};
// Until the predicate holds (checked once a frame from the next frame on).
struct WaitUntil : WaitBase {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  void await_suspend(Routine::Handle h) const;
};
// While the predicate holds.
struct WaitWhile : WaitBase {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  void await_suspend(Routine::Handle h) const;
};
// After the frame has rendered, before pending destroys.
struct WaitForEndOfFrame : WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// After the next physics step.
struct WaitForFixedUpdate : WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// Until an asynchronous operation completes.
struct WaitForOperation {
  explicit WaitForOperation(AsyncOperationPtr op) : operation(std::move(op)) {}
  AsyncOperationPtr operation;
  bool await_ready() const { return !operation || operation->isDone(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};
inline WaitForOperation operator co_await(AsyncOperationPtr op) { return WaitForOperation(std::move(op)); }

// The scheduler the frame loop drives. One per process.
class RoutineScheduler {
 public:
  // Starts `routine` owned by `owner`, running it to its first suspension.
  static Coroutine Start(Behaviour* owner, Routine routine);
  static void Stop(const Coroutine& routine);
  static void StopAll(const Behaviour* owner);
  static int RunningCount(const Behaviour* owner);

  // Frame points.
  static void ResumeAfterUpdate();
  static void ResumeEndOfFrame();
  static void ResumeAfterFixedStep();
  static void BeginFixedStep();
  static void EndFixedStep();
  // Stops every routine (the world is being torn down).
  static void Clear();
  static int ActiveCount();
};

}  // namespace engine
