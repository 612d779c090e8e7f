#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "nesting/internal/uNestWorkers.h"

namespace lumar {
namespace {

// Many short runs back to back, as the search's rounds are: every task runs exactly once per
// run, and Run returns only after all of them, whatever the pool's size.
TEST(WorkerPool, EveryTaskRunsOnceBeforeRunReturns) {
  for (const int threads : {1, 2, 3}) {
    TWorkerPool pool(threads, 3);
    EXPECT_EQ(pool.Threads(), threads);
    std::vector<std::atomic<int>> counts(3);
    for (int run = 1; run <= 3000; ++run) {
      const int tasks = 1 + run % 3;
      pool.Run(tasks, [&](int index) { counts[index].fetch_add(1); });
      for (int index = 0; index < 3; ++index) {
        int expected = 0;
        for (int r = 1; r <= run; ++r) expected += index < 1 + r % 3 ? 1 : 0;
        ASSERT_EQ(counts[index].load(), expected) << threads << " threads, run " << run << ", task " << index;
      }
    }
  }
}

TEST(WorkerPool, ATasksExceptionComesBackAfterEveryTaskEnded) {
  TWorkerPool pool(2, 2);
  std::atomic<int> ended{0};
  EXPECT_THROW(pool.Run(2,
                        [&](int index) {
                          ended.fetch_add(1);
                          if (index == 1) throw std::runtime_error("task failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 2);
  pool.Run(2, [&](int) { ended.fetch_add(1); });  // the pool still works
  EXPECT_EQ(ended.load(), 4);
}

}  // namespace
}  // namespace lumar
