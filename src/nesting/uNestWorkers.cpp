/*
 * Spreads the indices 0 to Count - 1 of one task over the pool's threads and the caller. Run
 * publishes the job under the mutex and raises FGeneration, which wakes Serve; both sides then
 * draw indices in Work. Waits spin briefly before sleeping. The members hold a single job, so
 * calls to Run must not overlap or nest.
 */
#include "nesting/internal/uNestWorkers.h"

#include <algorithm>
#include <chrono>

namespace lumar {

namespace {

constexpr auto kSpinTime = std::chrono::microseconds(200);

}  // namespace

template <typename Ready>
bool TWorkerPool::SpinUntil(Ready ready) {
  const auto end = std::chrono::steady_clock::now() + kSpinTime;
  for (int i = 0;; ++i) {
    if (ready()) return true;
    // Yielding lets the thread being waited for run when both share one core.
    std::this_thread::yield();
    if (i % 16 == 15 && std::chrono::steady_clock::now() >= end) return false;
  }
}

TWorkerPool::TWorkerPool(int Threads, int MaxThreads) {
  int wanted = Threads > 0 ? Threads : static_cast<int>(std::thread::hardware_concurrency());
  wanted = std::clamp(wanted, 1, std::max(1, MaxThreads));
  // Counting starts at 1 because Run's caller works too: wanted = 4 starts three threads, and 1
  // starts none.
  for (int i = 1; i < wanted; ++i) FThreads.emplace_back([this] { Serve(); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

// Takes tasks until none is left; called with the mutex unlocked.
void TWorkerPool::Work() {
  for (;;) {
    int index;
    const std::function<void(int)>* task;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      if (FNext >= FCount) return;
      index = FNext++;
      task = FTask;
    }
    std::exception_ptr error;
    try {
      (*task)(index);
    } catch (...) {
      // A failed index still counts as finished, otherwise Run would wait forever. The other
      // indices still run, and Run rethrows the first error stored.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(FMutex);
    if (error && !FError) FError = error;
    if (FFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == FCount) FDone.notify_all();
  }
}

void TWorkerPool::Serve() {
  std::uint64_t seen = 0;
  for (;;) {
    const auto woken = [&] { return FStop.load(std::memory_order_acquire) || FGeneration.load(std::memory_order_acquire) != seen; };
    SpinUntil(woken);
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FWake.wait(lock, woken);
      if (FStop) return;
      // A thread that wakes late may skip generations; if the job is already drained, Work returns
      // before it reads FTask.
      seen = FGeneration;
    }
    Work();
  }
}

void TWorkerPool::Run(int Count, const std::function<void(int)>& Task) {
  if (Count <= 0) return;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FTask = &Task;
    FCount = Count;
    FNext = 0;
    FFinished = 0;
    FError = nullptr;
    ++FGeneration;
  }
  FWake.notify_all();
  Work();
  const auto finished = [&] { return FFinished.load(std::memory_order_acquire) == Count; };
  SpinUntil(finished);
  // Needed even when the spin succeeded: the last worker raises FFinished while holding this
  // mutex, so Run cannot go on until that worker lets go.
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, finished);
  FTask = nullptr;
  if (FError) std::rethrow_exception(FError);
}

}  // namespace lumar
