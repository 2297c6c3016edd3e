// The program's own keys and seeds, shared with the tools that write the
// files they read.
#pragma once

#include <cstdint>

// The keystream seed of pack entries stored scrambled.
constexpr uint32_t kPffScrambleSeed = 0x4B37A1E5u;
