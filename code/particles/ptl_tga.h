// The particle textures' TGA files, as the particle code reads them.
//
// An 18-byte header: ID length (byte 0), colour-map type, image type
// (byte 2), colour-map length (bytes 5-6) and entry size (byte 7), width and
// height (u16 at 12 and 14), bits per pixel (byte 16). Pixel data follows
// the ID (and the colour map). Types: 1 colour-mapped with 24-bit entries
// and one index byte per pixel; 2 true colour of 24 or 32 bits; 3 grey of
// 8 bits; 10 run-length true colour of 24 or 32 bits. Every other type or
// depth reads as a transparent black picture of the header's size. Files
// are taken to be stored bottom row first, whatever the origin bit says.
//
// Reads stay inside the file: data that ends early leaves the rest of the
// picture zero, an index past the map is a zero pixel, and a run never
// writes past width x height. A side above 8192 is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kPtlTgaMaxSide = 8192;
constexpr size_t kPtlTgaHeaderSize = 18;
constexpr int32_t kPtlImageNameSize = 256;

struct RgbaImage {
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    bool locked = false;           // while the pixels are copied out
    int32_t state = 0;             // 0 nothing read, 1 header read, 2 pixels read
    int32_t width = 0, height = 0;
    char name[kPtlImageNameSize] = "";  // the path it was read from, cut to fit
};

// The header alone (state 1), or the whole picture (state 2); false, and
// the image left as it was, when the header is short or a side too large.
bool ptl_DecodeTga(const uint8_t* data, size_t size, bool headerOnly, RgbaImage* out);

// The loose file at path (the game folder's name rules). When there is none,
// the text after the path's last "/" or "\\" is read whole through the
// graphics layer's TGA reader, which also finds files in the packs (state 2
// then, even when only the header was asked for); a path without either has
// no second try. False, and the image as it was, when nothing is read.
bool ptl_ImageLoadTga(RgbaImage* image, const char* path, bool headerOnly);
// The pixels (null when none were read), marked as locked.
uint32_t* ptl_ImageLockPixels(RgbaImage* image);
void ptl_ImageUnlockPixels(RgbaImage* image);
// What was read; false while nothing was. Any out pointer may be null.
bool ptl_ImageGetInfo(const RgbaImage* image, int32_t* state, int32_t* width, int32_t* height,
                      const char** name);
