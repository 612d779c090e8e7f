// Compression: small cuts at a random height from the best layout, each separated; the cut
// shrinks linearly over the compression's time or rounds.

#include <algorithm>

#include "nesting/internal/uNestImproveSearch.h"

namespace lumar {

void TImproveSearch::Compress(double StartTime, std::int64_t StartIteration) {
  const double end_time = FSettings.TimeLimitSeconds;
  const std::int64_t first = std::min(FIterations, StartIteration);
  while (!Stopped()) {
    double progress = end_time > StartTime ? (FClock() - StartTime) / (end_time - StartTime) : 1;
    if (FOptions.IterationLimit > 0)
      progress = static_cast<double>(FIterations - first) / std::max<double>(1, FOptions.IterationLimit - first);
    progress = std::clamp(progress, 0.0, 1.0);
    const double step = FConfig.CompressStepFirst + (FConfig.CompressStepLast - FConfig.CompressStepFirst) * progress;
    ResetToBest();
    const double top = FStrip.MinY + (FBestLength - FStrip.MinY) * (1 - step);
    const double split = FRandom.Between(FStrip.MinY, FBestLength);
    if (!Cut(top, split)) {
      FStop.Stop(isExhausted);
      return;
    }
    if (Separate(FConfig.CompressSeparation)) Record();
  }
}

}  // namespace lumar
