// A counting allocator for benchmarks that show a path allocates nothing:
// linking bench_alloc.cpp replaces the program's new and delete over
// malloc and free, counting every allocation.
#pragma once

#include <cstdint>

// Allocations of the C++ heap since the program started.
uint64_t bench_Allocations();
