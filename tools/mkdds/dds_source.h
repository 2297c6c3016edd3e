// The images mkdds writes from: 32-bit uncompressed TGA files and patterns
// made in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkdds/dds_write.h"

// A TGA of type 2 (true colour, no colour map, not run-length coded) with
// 32 bits a texel, either origin. "" or what is wrong.
std::string dds_ReadTga(const std::vector<uint8_t>& bytes, DdsImage* out);

// Patterns, each a diagonal ramp from the top left to the bottom right:
//   checker  opaque 8x8 cells, bright ones from green to red over blue and
//            dark ones at half of that over less blue
//   cutout   6x6 cells (their edges cross the 4x4 blocks) with the dark
//            ones fully transparent
//   ramp     grey, with alpha rising from 0 at the left to 255 at the right
// "" or what is wrong (an unknown name; the size is checked by dds_Write).
std::string dds_MakePattern(const std::string& name, uint32_t width, uint32_t height, DdsImage* out);
