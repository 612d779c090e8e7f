/*
 * Tells a pass whether work done plus work still pending has reached a limit, or its clock the
 * deadline.
 */
#include "nesting/uNestPassWork.h"


namespace lumar::nest_detail {

bool TPassWork::Reached(double Pending, double Limit) const {
  CheckCancel();
  const double work = FDone + Pending;
  return work >= FLimit || work >= Limit || FClock.Clock() >= FClock.Deadline;
}

}  // namespace lumar::nest_detail
