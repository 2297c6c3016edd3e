// The CRC-32 of file and challenge checks: polynomial 0x04C11DB7, most
// significant bit first, register starting at 0xFFFFFFFF, no final XOR and
// no reflection ("123456789" gives 0x0376E6E7).
#pragma once

#include <cstdint>

// A length of 0 or less, or no data, gives the initial 0xFFFFFFFF. Long
// runs go through carry-less multiplies where the CPU has them.
uint32_t crc32_Compute(const void* data, int32_t length);

// The two ways of computing the same value, so each can be checked: the
// portable tables, and the carry-less folding (the tables where the CPU
// lacks it, or for runs too short to fold). crc32_HasFolding: 1 when the CPU
// folds.
uint32_t crc32_ComputeTables(const void* data, int32_t length);
uint32_t crc32_ComputeFolded(const void* data, int32_t length);
int32_t crc32_HasFolding();
