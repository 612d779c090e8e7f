// The separator: rounds of guided local search that push overlapping parts apart.

#include <atomic>

#include "nesting/internal/uNestImproveSearch.h"

namespace lumar {

// One round: each worker moves the colliding items in its own order; the round with the
// smallest weighted overlap wins (the lower worker on a tie) and the others copy it. False
// when the time limit cut the round short; the workers are then left as they are.
bool TImproveSearch::Iterate() {
  std::atomic<bool> abort{false};
  const std::int64_t round = FIterations;
  FPool.Run(FConfig.Workers, [&](int w) {
    FLogs[w].clear();
    TNestRandom random = TNestRandom::Derived(FOptions.Seed, static_cast<std::uint64_t>(round) * FConfig.Workers + w);
    FWorkers[w]->MoveCollidingItems(random, FWeights, FStrip, FLogs[w], abort, [&] {
      if (FStop.TimeUp()) abort.store(true, std::memory_order_relaxed);
    });
  });
  if (abort.load()) {
    FStop.Stop(isTimeLimit);
    return false;
  }
  int winner = 0;
  double smallest = FWorkers[0]->WeightedLoss(FWeights);
  for (int w = 1; w < FConfig.Workers; ++w) {
    const double loss = FWorkers[w]->WeightedLoss(FWeights);
    if (loss < smallest) {
      smallest = loss;
      winner = w;
    }
  }
  FPool.Run(FConfig.Workers, [&](int w) {
    if (w == winner) return;
    TSeparation& worker = *FWorkers[w];
    for (auto it = FLogs[w].rbegin(); it != FLogs[w].rend(); ++it) worker.SetPose(it->Id, it->From);
    for (const TItemMove& move : FLogs[winner]) worker.SetPose(move.Id, move.To);
  });
  ++FIterations;
  return true;
}

// Attempts end after Config.NoImprovementLimit rounds without a 2 % smaller overlap; an
// attempt that gained under 2 % is a strike, and Config.StrikeLimit strikes in a row end the
// separation. Between attempts the workers go back to the least overlapping layout, keeping
// the weights.
bool TImproveSearch::Separate(const TSeparationConfig& Config) {
  TSeparation& master = Master();
  if (master.Feasible()) return true;
  double min_loss = master.Loss();
  master.Layout().Snapshot(FLeastOverlap);
  for (int strikes = 0; strikes < Config.StrikeLimit;) {
    const double initial = master.Loss();
    for (int no_improvement = 0; no_improvement < Config.NoImprovementLimit;) {
      if (Stopped() || !Iterate()) return false;
      if (master.Feasible()) return true;
      const double loss = master.Loss();
      if (loss < min_loss) {
        if (loss < 0.98 * min_loss) no_improvement = 0;
        min_loss = loss;
        master.Layout().Snapshot(FLeastOverlap);
      } else {
        ++no_improvement;
      }
      master.Collisions(FCollisions);
      FWeights.Update(FCollisions);
    }
    strikes = initial * 0.98 <= min_loss ? strikes + 1 : 0;
    RestoreAll(FLeastOverlap);
  }
  return false;
}

}  // namespace lumar
