#pragma once

// Debug checks: in builds configured with LUMAR_DEBUG_CHECKS the layout compares its grid and
// item bounds with a rebuild after each change, the collision tracker searches one item's
// collisions afresh after each move, and the contact cache recomputes a sample of the entries
// it hands out; the first difference aborts with a message naming it. Other builds compile
// the checks out.

#include <string>

namespace lumar::nest_detail {

#ifdef LUMAR_DEBUG_CHECKS
inline constexpr bool kDebugChecks = true;
#else
inline constexpr bool kDebugChecks = false;
#endif

// Writes "Lumar debug check failed (What): Mismatch" to standard error and aborts.
[[noreturn]] void DebugCheckFailed(const char* What, const std::string& Mismatch);

}  // namespace lumar::nest_detail
