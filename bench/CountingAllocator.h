#pragma once

// Replaces the global operator new and delete of the benchmark executable that links
// CountingAllocator.cpp, counting every allocation. Read the count before and after a piece
// of work to learn how many allocations it made.

#include <cstdint>

namespace lumar::bench {

// Allocations made through any form of operator new since the program started.
std::int64_t AllocationCount();

}  // namespace lumar::bench
