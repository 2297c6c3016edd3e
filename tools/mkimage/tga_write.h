// Our TGA files: uncompressed true colour, 32 bits with 8 alpha bits, top
// row first. The one writer of the tools and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file bytes of a width x height image of 0xAARRGGBB pixels (top row
// first); empty when a side is 0 or above 65535 or the pixels do not fill it.
std::vector<uint8_t> tga_Encode(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
// The same written to path; false when it cannot be encoded or written.
bool tga_WriteFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The same image stored bottom row first with the origin bit clear: the
// order the game's image reader takes every file in (it does not read the
// bit), and the right way up for readers that do. The files of the game
// folder are written so.
std::vector<uint8_t> tga_EncodeBottomUp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
bool tga_WriteGameFile(const std::string& path, uint32_t width, uint32_t height,
                       const std::vector<uint32_t>& argb);
