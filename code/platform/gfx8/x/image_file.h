// Reads DDS, TGA and BMP files from memory into a record of their levels.
// The bytes come from packs and mods, so every size, count and index is
// checked against the data (in 64 bits) before it is used, and a bad file
// fails with XERR_INVALIDDATA and the fault that stopped it.
//
// DDS levels stay as stored and point into the caller's data (which must
// outlive the record); TGA and BMP images are decoded to A8R8G8B8 rows,
// top row first, into a buffer the record owns.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

// Sides above kImageFileMaxSide fail whatever maxSide says, which keeps
// every size product well inside 64 bits.
inline constexpr uint32_t kImageFileMaxSide = 65536;
inline constexpr uint32_t kImageFileMaxLevels = 17;  // the full chain of kImageFileMaxSide
inline constexpr uint32_t kImageFileMaxPalette = 256;

enum class ImageFault : uint8_t {
    None,
    Empty,           // no bytes at all
    Unrecognised,    // not a DDS, TGA or BMP
    Truncated,       // a header, map, palette, level or run ends past the data
    ZeroSide,        // width or height of 0
    TooLarge,        // a side above the caller's limit
    Unsupported,     // a type, depth, pixel format or layout not read here
    BadMipCount,     // more levels than the full chain
    BadColourIndex,  // a pixel's index beyond its colour map or palette
    BadPalette,      // a colour map or palette of more than 256 entries
    BadRun,          // an RLE packet running past the image
};

struct ImageLevel {
    const uint8_t* bits = nullptr;  // the first row (or row of blocks)
    uint32_t pitch = 0;             // bytes from one row (of blocks) to the next
    uint32_t width = 0, height = 0;
};

struct ImageFile {
    uint32_t fileFormat = XIFF_BMP;
    uint32_t width = 0, height = 0;
    uint32_t levels = 0;          // levels the file holds
    Format format = FMT_UNKNOWN;  // as stored (DDS) or as the file naturally is
    ImageFault fault = ImageFault::None;
    ImageLevel level[kImageFileMaxLevels];
    // P8 files: the ARGB colour of each index (unused indices are 0).
    uint32_t palette[kImageFileMaxPalette] = {};
    uint32_t paletteCount = 0;
    std::vector<uint32_t> pixels;  // decoded A8R8G8B8 (TGA, BMP)

    ImageFile() = default;
    // level[0].bits may point into pixels, which a move keeps but a copy would not.
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ImageFile(ImageFile&&) = default;
    ImageFile& operator=(ImageFile&&) = default;
};

// OK, or XERR_INVALIDDATA with out->fault saying why (out is then empty
// apart from its fault). maxSide bounds both sides: the profile's
// maxSystemMemTextureSize.
int32_t imgfile_Read(const uint8_t* data, uint64_t size, uint32_t maxSide, ImageFile* out);

const char* imgfile_FaultName(ImageFault fault);

}  // namespace gfx8
