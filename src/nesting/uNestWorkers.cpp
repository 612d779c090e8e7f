#include "nesting/internal/uNestWorkers.h"

#include <algorithm>

namespace lumar {

TWorkerPool::TWorkerPool(int Threads, int MaxThreads) {
  int wanted = Threads > 0 ? Threads : static_cast<int>(std::thread::hardware_concurrency());
  wanted = std::clamp(wanted, 1, std::max(1, MaxThreads));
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
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(FMutex);
    if (error && !FError) FError = error;
    if (++FFinished == FCount) FDone.notify_all();
  }
}

void TWorkerPool::Serve() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
      if (FStop) return;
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
  std::unique_lock<std::mutex> lock(FMutex);
  FDone.wait(lock, [&] { return FFinished == FCount; });
  FTask = nullptr;
  if (FError) std::rethrow_exception(FError);
}

}  // namespace lumar
