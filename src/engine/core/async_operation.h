// AsyncOperation: work that completes over several frames (scene loads and
// unloads, bundle requests). Routines can wait for one; listeners hear of
// completion once.
#pragma once

#include <memory>

#include "engine/core/event.h"

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  int priority = 0;
  bool allowSceneActivation = true;

  // Raised once, when the operation completes. A listener added after
  // completion is called at once.
  void OnCompleted(std::function<void(AsyncOperation*)> handler) {
    if (done_) {
      handler(this);
      return;
    }
    completed_.Add(std::move(handler));
  }

  // --- for the code doing the work ---
  void SetProgress(float p) { progress_ = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p); }
  void Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1.0f;
    completed_.Raise(this);
    completed_.Clear();
  }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  Event<AsyncOperation*> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
