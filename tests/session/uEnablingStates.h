#pragma once

// The enabled controls in each state of a job session, for the session's and the views' tests.

#include <ostream>

#include "app/uLumarSession.h"

namespace lumar {

inline std::ostream& operator<<(std::ostream& Out, const TLumarEnabling& E) {
  return Out << "scan " << E.Scan << " versions " << E.Versions << " launch " << E.Launch << " connect " << E.Connect
             << " read " << E.Read << " nest " << E.Nest << " export " << E.Export << " cancel " << E.Cancel
             << " settings " << E.Settings;
}

namespace testing {

//                                        scan versions launch connect read  nest   export cancel settings
inline constexpr TLumarEnabling kIdleDisconnected{true, true, true, true, false, false, false, false, true};
inline constexpr TLumarEnabling kBusyFixed{false, false, false, false, false, false, false, false, false};
inline constexpr TLumarEnabling kBusyCancellable{false, false, false, false, false, false, false, true, false};
inline constexpr TLumarEnabling kConnected{true, true, true, true, true, false, false, false, true};
inline constexpr TLumarEnabling kWithParts{true, true, true, true, true, true, false, false, true};
inline constexpr TLumarEnabling kWithLayout{true, true, true, true, true, true, true, false, true};

}  // namespace testing
}  // namespace lumar
