#include "nesting/uNestPassWork.h"


namespace lumar::nest_detail {

void TPassWork::CheckCancel() const {
  if (FCancel && FCancel()) throw ENestCancelled(NestCancelledText);
}

bool TPassWork::Expired() {
  CheckCancel();
  if (FDone >= FLimit || (++FClockReads % 32 == 0 && FClock.Clock() >= FClock.Deadline)) {
    FStopped = true;
    return true;
  }
  return false;
}

bool TPassWork::Reached(double Pending, double Limit) const {
  CheckCancel();
  const double work = FDone + Pending;
  return work >= FLimit || work >= Limit || FClock.Clock() >= FClock.Deadline;
}

}  // namespace lumar::nest_detail
