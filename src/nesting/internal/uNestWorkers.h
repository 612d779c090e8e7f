#pragma once

// A small fixed pool of threads for the improvement phase. The calling thread works too, so a
// pool of one thread runs everything on the caller. Which thread runs which task is left to
// chance; tasks must therefore not depend on each other, and results must not depend on the
// thread that computed them. Rounds of the search are short (well under a millisecond), so
// an idle thread, and the caller waiting for the others, keeps checking for a moment (yielding
// its core each time) before it sleeps: waking a sleeping thread costs about as much as a
// small task.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumar {

class TWorkerPool {
 public:
  // Threads counts the caller; 0 means one per hardware thread. Never more than MaxThreads.
  TWorkerPool(int Threads, int MaxThreads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(FThreads.size()) + 1; }

  // Runs Task(0) .. Task(Count - 1) and returns when all have finished. The first exception
  // a task throws is rethrown here, after every task has ended.
  void Run(int Count, const std::function<void(int)>& Task);

 private:
  void Serve();
  void Work();
  // Spins for a moment until Ready() holds; returns whether it did.
  template <typename Ready>
  static bool SpinUntil(Ready ready);

  std::vector<std::thread> FThreads;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  const std::function<void(int)>* FTask = nullptr;
  int FCount = 0;
  int FNext = 0;
  std::atomic<int> FFinished{0};
  std::atomic<std::uint64_t> FGeneration{0};
  std::atomic<bool> FStop{false};
  std::exception_ptr FError;
};

}  // namespace lumar
