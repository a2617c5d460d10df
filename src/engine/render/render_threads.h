// RenderThreads: the small pool of worker threads the rasterizer spreads its
// bands over. The work is split the same way whatever the number of threads,
// so the pictures do not depend on it.
#pragma once

#include <functional>

namespace engine {

class RenderThreads {
 public:
  // Threads taking part in a parallel loop, the calling one included. By
  // default the hardware's, at most 8.
  static int threadCount();
  // Clamped to 1..64; 1 runs everything on the calling thread.
  static void set_threadCount(int count);

  // Calls job(i) for every i in [0, count), spread over the threads, and
  // returns when all are done. Jobs must not call ParallelFor themselves.
  static void ParallelFor(int count, const std::function<void(int)>& job);
};

}  // namespace engine
