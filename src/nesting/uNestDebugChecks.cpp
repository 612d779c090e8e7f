/*
 * Reports a failed check on stderr and ends the process, so callers never resume.
 */
#include "nesting/internal/uNestDebugChecks.h"

#include <cstdio>
#include <cstdlib>

namespace lumar::nest_detail {

void DebugCheckFailed(const char* What, const std::string& Mismatch) {
  std::fprintf(stderr, "Lumar debug check failed (%s): %s\n", What, Mismatch.c_str());
  // Flushed first, as abort need not flush streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace lumar::nest_detail
