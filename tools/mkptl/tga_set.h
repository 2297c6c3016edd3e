// mkptl's TGA fixtures: each type and depth the particle code reads, the
// sizes the pages are tested with, and hostile files.
#pragma once

#include <cstdint>
#include <string>

// The fixture picture: pixel (x, y) from the top is 0xFF000000 | (4x & 255)
// << 16 | (8y & 255) << 8 | ((x + y) & 255); grey files hold its blue byte.
uint32_t tgaset_Pixel(uint32_t x, uint32_t y);
// Writes every TGA fixture into folder; false when one cannot be written.
bool tgaset_Write(const std::string& folder);
