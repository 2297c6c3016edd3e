// The texts of the model shader set: the fragments that the vertex shaders
// are concatenated from, the fragment order of each vertex shader and the
// pixel shader texts. The tables are plain words so that a test can put a
// text of its own in one place and see the creation go on past it.
#pragma once

#include <cstdint>

inline constexpr int kModelVsFragmentCount = 54;  // entry 0 is unused
inline constexpr int kModelVsMaxFragments = 12;   // fragments of the longest shader

// Fragment n: a line break, then its instructions one per line. Fragment 1
// carries the empty line after the version, fragment 53 is the last line
// break of every shader.
extern const char* gpm_ModelVsFragment[kModelVsFragmentCount];
// ModelVS01 to ModelVS24: fragment numbers in order, 0 ends a list.
extern const uint8_t gpm_ModelVsComposition[24][kModelVsMaxFragments];
// ModelPS01 to ModelPS09, one instruction a line.
extern const char* gpm_ModelPsText[9];

// ModelVS<n> (1 to 24) composed into buffer with a terminating zero: its
// length, or 0 when it does not fit.
uint32_t gpm_ComposeModelVs(int n, char* buffer, uint32_t size);
