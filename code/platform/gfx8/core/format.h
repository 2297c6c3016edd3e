// Pixel formats: sizes, pitches, level chains and conversion between
// formats on the CPU. Names follow the channel order from the most
// significant bit, so A8R8G8B8 is the little-endian word 0xAARRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

enum class FormatKind : uint8_t {
    Color,
    Luminance,
    Alpha,
    Palette,
    Bump,
    Depth,
    Block,
    Video,
    Index,
    Vertex
};

struct FormatInfo {
    Format format;
    const char* name;  // "A8R8G8B8", "DXT3", ...
    FormatKind kind;
    uint8_t bytes;  // per pixel, or per 4x4 block
    uint8_t block;  // 1, or 4 for the DXT formats
    uint8_t depthBits;
    uint8_t stencilBits;
};

// Null for a value that is not a format.
const FormatInfo* fmt_Info(Format f);
const char* fmt_Name(Format f);  // "<Unknown>" when fmt_Info is null
bool fmt_IsDepth(Format f);
bool fmt_IsBlock(Format f);
// Formats whose pixels have an ARGB meaning (colour, luminance, alpha,
// palette with a palette given, the DXT blocks).
bool fmt_IsConvertible(Format f);
// Formats that can be a colour surface or texture (everything but depth,
// index and vertex data).
bool fmt_IsImage(Format f);

// Bytes of one row of a level (one row of blocks for DXT); 0 for an
// unknown format. A DXT level below 4 texels still takes a whole block.
uint32_t fmt_Pitch(Format f, uint32_t width);
uint32_t fmt_Rows(Format f, uint32_t height);
uint64_t fmt_LevelSize(Format f, uint32_t width, uint32_t height);
// Levels of a full chain down to 1x1.
uint32_t fmt_FullChain(uint32_t width, uint32_t height);
inline uint32_t fmt_LevelExtent(uint32_t size, uint32_t level) {
    const uint32_t s = level < 32 ? size >> level : 0;
    return s ? s : 1;
}

// One pixel to and from 0xAARRGGBB. Channels widen by bit replication
// (5 bits f to (f << 3) | (f >> 2)) and narrow by rounding to nearest; a
// format without alpha reads alpha 255 and writes its unused bits as ones;
// luminance is written from 0.2126 R + 0.7152 G + 0.0722 B.
uint32_t fmt_UnpackArgb(Format f, const uint8_t* p, const uint32_t* palette = nullptr);
void fmt_PackArgb(Format f, uint32_t argb, uint8_t* p);

// Converts a width x height area between two convertible formats, or
// copies it between two of the same format (any format). The source and
// destination point at the area's first pixel (or block); DXT areas start
// on a block boundary. A DXT destination is encoded. P8 and A8P8 sources
// need the 256-entry ARGB palette. False when a format cannot be converted.
bool fmt_ConvertRect(Format srcFormat, const uint8_t* src, uint32_t srcPitch, Format dstFormat, uint8_t* dst,
                     uint32_t dstPitch, uint32_t width, uint32_t height, const uint32_t* palette = nullptr);

// Depth and stencil words of the depth formats (depth in the high bits).
void fmt_WriteDepthStencil(Format f, uint8_t* p, bool writeDepth, float z, bool writeStencil,
                           uint32_t stencil);
float fmt_ReadDepth(Format f, const uint8_t* p);
uint32_t fmt_ReadStencil(Format f, const uint8_t* p);

}  // namespace gfx8
