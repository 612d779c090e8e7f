#pragma once

// The improvement phase's state and its steps, one file each: the driver that keeps the best
// audited layout (uNestImprove.cpp), the separator that pushes overlapping parts apart
// (uNestSeparator.cpp), exploration (uNestExplore.cpp) and compression (uNestCompress.cpp);
// the best layout is settled at the end (uNestSettle.cpp).
// The workers' layouts, their collisions and the moves of single parts live in TSeparation.

#include <cstdint>
#include <memory>
#include <vector>

#include "nesting/internal/uNestImproveConfig.h"
#include "nesting/internal/uNestSearchStop.h"
#include "nesting/internal/uNestSeparation.h"
#include "nesting/internal/uNestWorkers.h"

namespace lumar {

class TImproveSearch {
 public:
  TImproveSearch(const TImproveConfig& Config, const std::vector<TNestPart>& Parts, const TNestShapes& Shapes,
                 const TNestSettings& Settings, const TNestResult& Start, const TNestJobOptions& Options,
                 const TNestClock& Clock, const TNestCancel& Cancel);
  // The best layout found, with Improvement filled in.
  TNestResult Run();

 private:
  // Driver (uNestImprove.cpp).
  double LowerBound() const;
  bool AtLowerBound() const;
  // Reports the status now and then and checks every stop condition; true once stopped.
  bool Stopped();
  TSeparation& Master() { return *FWorkers[0]; }
  // Every worker starts over from a fresh layout of Snapshot's items.
  void Rebuild(const TLayoutSnapshot& Snapshot);
  void SetAllPoses(const std::vector<TPose>& Poses);
  void RestoreAll(const TLayoutSnapshot& Snapshot);
  void ResetToBest();
  bool Record();
  void SettleBest();
  void InsertUnplaced();

  // Separator (uNestSeparator.cpp).
  bool Iterate();
  // True once no two parts collide. On failure the workers are left at the least
  // overlapping layout seen; after a stop they are left as they are.
  bool Separate(const TSeparationConfig& Config);

  // Exploration (uNestExplore.cpp).
  void Explore(double EndTime, std::int64_t EndIteration);
  bool Cut(double Top, double Split);
  void Disrupt();

  // Compression (uNestCompress.cpp).
  void Compress(double StartTime, std::int64_t StartIteration);

  const TImproveConfig FConfig;
  const std::vector<TNestPart>& FParts;
  const TNestShapes& FShapes;
  const TNestSettings& FSettings;
  const TNestJobOptions& FOptions;
  const TNestClock& FClock;
  TSearchStop FStop;
  TWorkerPool FPool;
  TNestRandom FRandom;  // the master's own choices: cut points, disruptions

  double FGap = 0;
  TStrip FStrip;
  double FStartTime = 0;
  std::vector<std::unique_ptr<TSeparation>> FWorkers;
  std::vector<std::vector<TItemMove>> FLogs;
  std::vector<std::int32_t> FItemParts;  // the part of each item of the workers' layouts
  TPairWeights FWeights;
  std::vector<TPairWeights::TCollision> FCollisions;  // scratch of Separate

  TNestResult FBest;
  std::vector<std::int32_t> FBestParts;  // the part of each item of FBestItems
  TLayoutSnapshot FBestItems;
  TLayoutSnapshot FLeastOverlap;  // scratch of Separate: the least overlapping layout so far
  std::vector<std::int32_t> FUnplaced;  // of the best layout, in the order the job reported them
  double FBestLength = 0;
  double FBestWidth = 0;
  double FLowerBound = 0;  // of the used height of a layout holding every part

  std::int64_t FIterations = 0;
  std::int32_t FImprovements = 0;
  double FLastStatus = -1;
};

}  // namespace lumar
