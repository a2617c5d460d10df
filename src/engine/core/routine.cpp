/*
 * Runs coroutines as RoutineState records kept in one process-wide list. StartState takes over a
 * frame, lists it and resumes it up to its first suspension, where an awaiter's await_suspend
 * writes the wait kind and its condition into the record. The frame loop then calls the resume
 * passes, which test those conditions and resume what is due. Finishing a routine resumes its
 * waiters directly, while stopping it destroys its frame. The list keeps records alive until a
 * pass prunes them; a Coroutine holds only a weak reference.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  ~RoutineState() {
    if (handle) handle.destroy();
  }
  Routine::Handle handle;
  std::shared_ptr<ObjectLink> owner;
  WaitKind kind = WaitKind::None;
  int readyFrame = 0;
  int readyFixedStep = 0;
  double until = 0.0;
  std::function<bool()> predicate;
  AsyncOperationPtr operation;
  std::shared_ptr<RoutineState> awaited;                 // the routine this one waits for
  std::vector<std::shared_ptr<RoutineState>> children;  // nested routines stopped with this one
  // Weak, because a waiter already holds its target through awaited and two strong references
  // would form a cycle.
  std::vector<std::weak_ptr<RoutineState>> waiters;     // routines waiting for this one
  bool running = false;
  bool finished = false;
  bool stopped = false;
};

namespace {

struct SchedulerState {
  std::vector<std::shared_ptr<RoutineState>> all;  // start order
  // The routine whose code is executing now; Routine::await_ready takes it as the parent.
  RoutineState* current = nullptr;
  bool inEndOfFrame = false;
  bool inFixedStep = false;
  int fixedStep = 0;
};

SchedulerState& S() {
  static SchedulerState s;
  return s;
}

void DestroyFrame(RoutineState& st) {
  if (st.handle) {
    Routine::Handle h = st.handle;
    // The handle is cleared first, so a local's destructor that stops or resumes this routine
    // again finds no frame to destroy twice.
    st.handle = {};
    h.destroy();  // runs the destructors of the routine's locals
  }
  st.predicate = nullptr;
  st.operation.reset();
  st.awaited.reset();
}

void StopState(const std::shared_ptr<RoutineState>& st);
void Resume(const std::shared_ptr<RoutineState>& st);

void Finish(const std::shared_ptr<RoutineState>& st) {
  st->finished = true;
  DestroyFrame(*st);
  // Whoever waited for this routine goes on at once.
  std::vector<std::weak_ptr<RoutineState>> waiters;
  // An entry may be stale, because its routine can have been stopped or moved on to another wait;
  // hence the check of kind and awaited below.
  waiters.swap(st->waiters);
  for (auto& w : waiters)
    if (auto waiter = w.lock())
      if (waiter->kind == WaitKind::Child && waiter->awaited == st) Resume(waiter);
}

void StopState(const std::shared_ptr<RoutineState>& st) {
  if (st->finished || st->stopped) return;
  // Set before the children are visited, so a call that comes back to this routine returns at
  // once. Waiters are not resumed here: ResumeAfterUpdate finds them through the Child case of
  // Ready.
  st->stopped = true;
  auto children = st->children;
  for (auto& c : children) StopState(c);
  // A routine that stops itself is destroyed when it next suspends.
  if (!st->running) DestroyFrame(*st);
}

void Resume(const std::shared_ptr<RoutineState>& st) {
  if (st->finished || st->stopped || !st->handle || st->running) return;
  Object* owner = st->owner ? st->owner->object : nullptr;
  if (!owner) {
    StopState(st);
    return;
  }
  // An owner on its way out gets no more callbacks; destruction stops it.
  if (owner->beingDestroyed()) return;
  // The old wait must be cleared before resuming, because the next await_suspend writes the new
  // one while resume() is still on the stack.
  st->kind = WaitKind::None;
  st->awaited.reset();
  st->operation.reset();
  st->predicate = nullptr;
  // Resumes nest when a routine starts a child or finishes into a waiter, so the outer routine is
  // put back afterwards.
  RoutineState* previous = S().current;
  S().current = st.get();
  st->running = true;
  st->handle.resume();
  st->running = false;
  S().current = previous;
  if (st->handle && st->handle.done())
    Finish(st);
  else if (st->stopped)
    DestroyFrame(*st);
}

// EndOfFrame and FixedStep fall to the default because their own passes test them. Without an
// operation, an empty predicate never satisfies Until but satisfies While at once. Child has no
// frame condition, so it can be ready in the frame it began.
bool Ready(const RoutineState& st, int frame) {
  switch (st.kind) {
    case WaitKind::NextFrame:
      return frame >= st.readyFrame;
    case WaitKind::ScaledSeconds:
      return frame >= st.readyFrame && Time::timeAsDouble() >= st.until;
    case WaitKind::RealSeconds:
      return frame >= st.readyFrame && Time::realtimeSinceStartupAsDouble() >= st.until;
    case WaitKind::Until:
      return frame >= st.readyFrame && (st.operation ? st.operation->isDone() : st.predicate && st.predicate());
    case WaitKind::While:
      return frame >= st.readyFrame && !(st.predicate && st.predicate());
    case WaitKind::Child:
      return !st.awaited || st.awaited->finished || st.awaited->stopped;
    default:
      return false;
  }
}

void Prune() {
  std::erase_if(S().all, [](const std::shared_ptr<RoutineState>& st) { return st->finished || st->stopped; });
}

RoutineState& StateOf(Routine::Handle h) { return *h.promise().state; }

void Suspend(Routine::Handle h, WaitKind kind) {
  RoutineState& st = StateOf(h);
  st.kind = kind;
  // A routine that suspends in frame 10 is due in frame 11 at the earliest, even if the update
  // pass of frame 10 is still to come.
  st.readyFrame = Time::frameCount() + 1;
}

std::shared_ptr<RoutineState> StartState(std::shared_ptr<ObjectLink> owner, Routine routine) {
  auto st = std::make_shared<RoutineState>();
  st->handle = routine.Release();
  // Must be set before Resume, since every await_suspend finds the record through the promise.
  st->handle.promise().state = st.get();
  st->owner = std::move(owner);
  S().all.push_back(st);
  Resume(st);
  return st;
}

}  // namespace

// --- Routine ---

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Returning normally lets the coroutine reach its final suspension, so a routine that threw counts
// as finished and its waiters go on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("A routine ended with an exception: ") + e.what());
  } catch (...) {
    Debug::LogError("A routine ended with an unknown exception");
  }
}

bool Routine::await_ready() {
  RoutineState* parent = S().current;
  if (!parent || !handle_) {
    if (handle_) Debug::LogError("A routine can only be awaited inside another routine");
    return true;
  }
  // The child runs right here, up to its first suspension. If it ends without suspending, the
  // parent continues without suspending either. The move hands over only the frame; child_ stays
  // in this awaiter for await_suspend.
  child_ = StartState(parent->owner, std::move(*this));
  return child_->finished || child_->stopped;
}

void Routine::await_suspend(Handle parent) {
  RoutineState& st = StateOf(parent);
  st.kind = WaitKind::Child;
  st.awaited = child_;
  st.children.push_back(child_);
  child_->waiters.push_back(st.weak_from_this());
}

// --- Coroutine ---

bool Coroutine::running() const {
  auto st = state_.lock();
  return st && !st->finished && !st->stopped;
}

void Coroutine::await_suspend(Routine::Handle waiter) const {
  RoutineState& st = StateOf(waiter);
  auto target = state_.lock();
  st.kind = WaitKind::Child;
  // Unlike an awaited Routine, the target is not added to children, so stopping the waiter leaves
  // it running.
  st.awaited = target;
  if (target) target->waiters.push_back(st.weak_from_this());
}

// --- waits ---

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::NextFrame); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::ScaledSeconds);
  // Counted from the moment of suspension: 0.5 seconds awaited at time 10.0 gives 10.5. Zero
  // seconds still waits for the next frame.
  StateOf(h).until = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::RealSeconds);
  StateOf(h).until = Time::realtimeSinceStartupAsDouble() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::Until);
  StateOf(h).predicate = predicate;
}

void WaitWhile::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::While);
  StateOf(h).predicate = predicate;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
  RoutineState& st = StateOf(h);
  st.kind = WaitKind::EndOfFrame;
  // A wait begun earlier in frame 10 ends in that frame's pass; one begun during the pass gets 11,
  // so the routine cannot be resumed twice by the same pass.
  st.readyFrame = Time::frameCount() + (S().inEndOfFrame ? 1 : 0);
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
  RoutineState& st = StateOf(h);
  st.kind = WaitKind::FixedStep;
  // Between BeginFixedStep and the resume pass of step 7 the current step still counts, giving 7;
  // outside that span the wait is for step 8.
  st.readyFixedStep = S().fixedStep + (S().inFixedStep ? 0 : 1);
}

void WaitForOperation::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::Until);
  StateOf(h).operation = operation;
}

// --- scheduler ---

Coroutine RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  // With no owner the routine never runs, and its frame is destroyed with the parameter.
  if (!owner || !routine) return {};
  return Coroutine(StartState(owner->link(), std::move(routine)));
}

void RoutineScheduler::Stop(const Coroutine& routine) {
  if (auto st = routine.state()) StopState(st);
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
  if (!owner) return;
  auto all = S().all;
  // Awaited children share their parent's owner link, so they match here too.
  for (auto& st : all)
    if (st->owner == owner->link()) StopState(st);
}

int RoutineScheduler::RunningCount(const Behaviour* owner) {
  int n = 0;
  for (auto& st : S().all)
    if (!st->finished && !st->stopped && (!owner || st->owner == owner->link())) ++n;
  return n;
}

void RoutineScheduler::ResumeAfterUpdate() {
  const int frame = Time::frameCount();
  // Works on a copy because resumed code may start routines and grow the list; those are first
  // visited by a later pass.
  auto all = S().all;
  for (auto& st : all)
    if (!st->finished && !st->stopped && !st->running && Ready(*st, frame)) Resume(st);
  Prune();
}

void RoutineScheduler::ResumeEndOfFrame() {
  const int frame = Time::frameCount();
  S().inEndOfFrame = true;
  auto all = S().all;
  for (auto& st : all)
    if (st->kind == WaitKind::EndOfFrame && frame >= st->readyFrame) Resume(st);
  S().inEndOfFrame = false;
  Prune();
}

void RoutineScheduler::BeginFixedStep() {
  ++S().fixedStep;
  S().inFixedStep = true;
}

void RoutineScheduler::ResumeAfterFixedStep() {
  const int step = S().fixedStep;
  // Cleared before resuming, so a routine that waits for a fixed update again gets the next step
  // instead of this one.
  S().inFixedStep = false;
  auto all = S().all;
  for (auto& st : all)
    if (st->kind == WaitKind::FixedStep && step >= st->readyFixedStep) Resume(st);
  Prune();
}

void RoutineScheduler::EndFixedStep() { S().inFixedStep = false; }

void RoutineScheduler::Clear() {
  auto all = S().all;
  // Stopping destroys frames and runs their locals' destructors, so this too walks a copy.
  for (auto& st : all) StopState(st);
  S().all.clear();
  S().fixedStep = 0;
}

int RoutineScheduler::ActiveCount() { return RunningCount(nullptr); }

}  // namespace engine
