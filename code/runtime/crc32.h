// The CRC-32 of file and challenge checks: polynomial 0x04C11DB7, most
// significant bit first, register starting at 0xFFFFFFFF, no final XOR and
// no reflection ("123456789" gives 0x0376E6E7).
#pragma once

#include <cstdint>

// A length of 0 or less, or no data, gives the initial 0xFFFFFFFF.
uint32_t crc32_Compute(const void* data, int32_t length);
