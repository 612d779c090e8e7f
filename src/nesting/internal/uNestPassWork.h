#pragma once

// What a placement pass counts as work, and when it stops. Budgets count work, not seconds,
// so the same job makes the same layout on any machine: every count here decides layouts.

#include <cstdint>

#include "nesting/uNestModels.h"
#include "nesting/internal/uNestPass.h"

namespace lumar::nest_detail {

// Work in units of PassWorkPerSecond: microseconds each takes on the machine the rate was
// measured on (a least-squares fit over the benchmark instances and a 500-part drawing;
// within a factor of two for any single run).
inline constexpr double kOfferWork = 0.036;   // a candidate offered
inline constexpr double kTryWork = 0.05;      // a position tested against its neighbours
inline constexpr double kTestWork = 0.2;      // an exact test against one neighbour
inline constexpr double kContactWork = 1.0;   // a microsecond of the contact cache's work

// The work a pass has done against its budget, its cancellation and the job's clock.
class TPassWork {
 public:
  // LimitUnits: the pass's budget in work units.
  TPassWork(const TNestCancel& Cancel, const TPassClock& Clock, double LimitUnits)
      : FCancel(Cancel), FClock(Clock), FLimit(LimitUnits) {}

  void Add(double Units) { FDone += Units; }
  double Done() const { return FDone; }
  double Limit() const { return FLimit; }
  // Work done so far, in nominal seconds.
  double Seconds() const { return FDone / PassWorkPerSecond; }

  // Throws ENestCancelled once the job is cancelled.
  void CheckCancel() const {
    if (FCancel && FCancel()) throw ENestCancelled(NestCancelledText);
  }
  // Checks the cancellation; true, and stopped for good, once the budget is spent or the job's
  // clock has reached its deadline. The clock is read every few dozen calls: reading it costs
  // more than a cheap test.
  bool Expired() {
    CheckCancel();
    if (FDone >= FLimit || (++FClockReads % 32 == 0 && FClock.Clock() >= FClock.Deadline)) {
      FStopped = true;
      return true;
    }
    return false;
  }
  bool Stopped() const { return FStopped; }
  // Checks the cancellation; true when Pending units on top of the work done reach the budget
  // or Limit, or the job's clock its deadline (read every time).
  bool Reached(double Pending, double Limit) const {
    CheckCancel();
    const double work = FDone + Pending;
    return work >= FLimit || work >= Limit || FClock.Clock() >= FClock.Deadline;
  }

 private:
  const TNestCancel& FCancel;
  const TPassClock& FClock;
  const double FLimit;
  double FDone = 0;
  std::uint32_t FClockReads = 0;
  bool FStopped = false;
};

}  // namespace lumar::nest_detail
