#pragma once

// When the improvement phase must end: the job's time limit, the round budget, a cancel, or
// a reason one of its steps gives (the lower bound is reached, nothing is left to try). Once
// stopped it stays stopped with its first reason; every loop of the phase asks it and returns.

#include <cstdint>

#include "nesting/uNestModels.h"

namespace lumar {

class TSearchStop {
 public:
  TSearchStop(const TNestClock& Clock, double TimeLimit, std::int64_t IterationLimit, const TNestCancel& Cancel)
      : FClock(Clock), FTimeLimit(TimeLimit), FIterationLimit(IterationLimit), FCancel(Cancel) {}

  // Checks the cancel, the clock and the budget after Iterations rounds, on the calling thread.
  bool Check(std::int64_t Iterations) {
    if (Stopped()) return true;
    if (FCancel && FCancel()) Stop(isCancelled);
    else if (FClock() >= FTimeLimit) Stop(isTimeLimit);
    else if (FIterationLimit > 0 && Iterations >= FIterationLimit) Stop(isIterations);
    return Stopped();
  }
  // Only the clock; safe on any thread.
  bool TimeUp() const { return FClock() >= FTimeLimit; }

  // Keeps the first reason.
  void Stop(TImproveStop Reason) {
    if (!Stopped()) FReason = Reason;
  }
  bool Stopped() const { return FReason != isNotRun; }
  // Why the phase ended; "nothing left to try" when no limit ended it.
  TImproveStop Reason() const { return Stopped() ? FReason : isExhausted; }

 private:
  const TNestClock& FClock;
  double FTimeLimit;
  std::int64_t FIterationLimit;
  const TNestCancel& FCancel;
  TImproveStop FReason = isNotRun;
};

}  // namespace lumar
