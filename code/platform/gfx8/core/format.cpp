/*
 * Answers size and kind questions about pixel formats from one constant table, and converts image
 * areas by way of 0xAARRGGBB words. fmt_ConvertRect looks up both formats once and then picks a
 * route: a byte copy for equal formats, a 16-texel buffer when a DXT format is on either side, or
 * single pixels through fmt_UnpackArgb and fmt_PackArgb. Depth and stencil words never pass
 * through ARGB; their functions place the bits from the table's bit counts. No state is kept
 * between calls, and the caller must supply buffers large enough for the area, since sizes are not
 * checked here.
 */
#include "platform/gfx8/core/format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx8/core/bytes.h"
#include "platform/gfx8/core/dxt.h"

namespace gfx8 {

namespace {

// Columns follow FormatInfo: format, name, kind, bytes, block edge, depth bits, stencil bits. The
// kind decides what fmt_IsConvertible accepts, so a new Color, Luminance or Alpha row also needs
// cases in fmt_UnpackArgb and fmt_PackArgb; without them it would read as 0 and write nothing.
constexpr FormatInfo kFormats[] = {
    {FMT_R8G8B8, "R8G8B8", FormatKind::Color, 3, 1, 0, 0},
    {FMT_A8R8G8B8, "A8R8G8B8", FormatKind::Color, 4, 1, 0, 0},
    {FMT_X8R8G8B8, "X8R8G8B8", FormatKind::Color, 4, 1, 0, 0},
    {FMT_R5G6B5, "R5G6B5", FormatKind::Color, 2, 1, 0, 0},
    {FMT_X1R5G5B5, "X1R5G5B5", FormatKind::Color, 2, 1, 0, 0},
    {FMT_A1R5G5B5, "A1R5G5B5", FormatKind::Color, 2, 1, 0, 0},
    {FMT_A4R4G4B4, "A4R4G4B4", FormatKind::Color, 2, 1, 0, 0},
    {FMT_R3G3B2, "R3G3B2", FormatKind::Color, 1, 1, 0, 0},
    {FMT_A8, "A8", FormatKind::Alpha, 1, 1, 0, 0},
    {FMT_A8R3G3B2, "A8R3G3B2", FormatKind::Color, 2, 1, 0, 0},
    {FMT_X4R4G4B4, "X4R4G4B4", FormatKind::Color, 2, 1, 0, 0},
    {FMT_A8P8, "A8P8", FormatKind::Palette, 2, 1, 0, 0},
    {FMT_P8, "P8", FormatKind::Palette, 1, 1, 0, 0},
    {FMT_L8, "L8", FormatKind::Luminance, 1, 1, 0, 0},
    {FMT_A8L8, "A8L8", FormatKind::Luminance, 2, 1, 0, 0},
    {FMT_A4L4, "A4L4", FormatKind::Luminance, 1, 1, 0, 0},
    {FMT_V8U8, "V8U8", FormatKind::Bump, 2, 1, 0, 0},
    {FMT_L6V5U5, "L6V5U5", FormatKind::Bump, 2, 1, 0, 0},
    {FMT_X8L8V8U8, "X8L8V8U8", FormatKind::Bump, 4, 1, 0, 0},
    {FMT_Q8W8V8U8, "Q8W8V8U8", FormatKind::Bump, 4, 1, 0, 0},
    {FMT_V16U16, "V16U16", FormatKind::Bump, 4, 1, 0, 0},
    {FMT_W11V11U10, "W11V11U10", FormatKind::Bump, 4, 1, 0, 0},
    {FMT_D16_LOCKABLE, "D16_LOCKABLE", FormatKind::Depth, 2, 1, 16, 0},
    {FMT_D32, "D32", FormatKind::Depth, 4, 1, 32, 0},
    {FMT_D15S1, "D15S1", FormatKind::Depth, 2, 1, 15, 1},
    {FMT_D24S8, "D24S8", FormatKind::Depth, 4, 1, 24, 8},
    {FMT_D24X8, "D24X8", FormatKind::Depth, 4, 1, 24, 0},
    {FMT_D24X4S4, "D24X4S4", FormatKind::Depth, 4, 1, 24, 4},
    {FMT_D16, "D16", FormatKind::Depth, 2, 1, 16, 0},
    {FMT_VERTEXDATA, "VERTEXDATA", FormatKind::Vertex, 1, 1, 0, 0},
    {FMT_INDEX16, "INDEX16", FormatKind::Index, 2, 1, 0, 0},
    {FMT_INDEX32, "INDEX32", FormatKind::Index, 4, 1, 0, 0},
    {FMT_DXT1, "DXT1", FormatKind::Block, 8, 4, 0, 0},
    {FMT_DXT2, "DXT2", FormatKind::Block, 16, 4, 0, 0},
    {FMT_DXT3, "DXT3", FormatKind::Block, 16, 4, 0, 0},
    {FMT_DXT4, "DXT4", FormatKind::Block, 16, 4, 0, 0},
    {FMT_DXT5, "DXT5", FormatKind::Block, 16, 4, 0, 0},
    {FMT_UYVY, "UYVY", FormatKind::Video, 2, 1, 0, 0},
    {FMT_YUY2, "YUY2", FormatKind::Video, 2, 1, 0, 0},
};

// n-bit field to 8 bits by replication, and 8 bits to n by rounding.
inline uint32_t widen(uint32_t v, int bits) {
    // Repeating the bits makes a full field reach exactly 255 and zero stay 0. With 3 bits, 5
    // (101) becomes 10110110, which is 182. The factors 85 and 17 do the same for 2 and 4 bits.
    // The value must already fit its field, as nothing is masked here.
    switch (bits) {
        case 1:
            return v ? 255 : 0;
        case 2:
            return v * 85;
        case 3:
            return (v << 5) | (v << 2) | (v >> 1);
        case 4:
            return v * 17;
        case 5:
            return (v << 3) | (v >> 2);
        case 6:
            return (v << 2) | (v >> 4);
        default:
            return v;
    }
}
inline uint32_t narrow(uint32_t v8, int bits) {
    // Adding 127, half of 255, turns the truncating division into rounding. For 128 in 5 bits:
    // (128 * 31 + 127) / 255 = 16. A field widened by widen() comes back unchanged, so repeated
    // conversion does not drift.
    const uint32_t max = (1u << bits) - 1;
    return (v8 * max + 127) / 255;
}

// The channels are not masked, so each must be at most 255 or it spills into its neighbour.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// The weights add up to 10000 and 5000 rounds the result, so a grey with equal channels keeps its
// exact value. Pure green gives (255 * 7152 + 5000) / 10000 = 182. Alpha is ignored.
inline uint32_t luminance(uint32_t c) {
    const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return (r * 2126 + g * 7152 + b * 722 + 5000) / 10000;
}

// Reads a 4x4 group of pixels at (x, y) of a pixel-format area, repeating
// the last column and row where the area ends inside the group.
void gatherBlock(Format f, const uint8_t* src, uint32_t pitch, uint32_t bpp, uint32_t x, uint32_t y,
                 uint32_t width, uint32_t height, const uint32_t* palette, uint32_t out[16]) {
    // Width and height must not be 0, or the "- 1" below wraps round; fmt_ConvertRect returns
    // before this for an empty area. In an area 6 wide, the group at x = 4 takes columns 4, 5, 5,
    // 5, so the padding adds no foreign colour to the encoded block.
    for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t sy = std::min(y + j, height - 1);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t sx = std::min(x + i, width - 1);
            out[j * 4 + i] = fmt_UnpackArgb(f, src + static_cast<size_t>(sy) * pitch + sx * bpp, palette);
        }
    }
}

}  // namespace

// A linear search, so loops over pixels should look the format up once, as fmt_ConvertRect does.
// The result points into the constant table and stays valid for the whole run.
const FormatInfo* fmt_Info(Format f) {
    for (const FormatInfo& i : kFormats)
        if (i.format == f) return &i;
    return nullptr;
}

const char* fmt_Name(Format f) {
    const FormatInfo* i = fmt_Info(f);
    return i ? i->name : "<Unknown>";
}

bool fmt_IsDepth(Format f) {
    const FormatInfo* i = fmt_Info(f);
    return i && i->kind == FormatKind::Depth;
}

bool fmt_IsBlock(Format f) {
    const FormatInfo* i = fmt_Info(f);
    return i && i->kind == FormatKind::Block;
}

// Palette counts as convertible although it works only as a source; fmt_ConvertRect rejects it as
// a destination. Bump and video formats hold no ARGB value and end in the default case.
bool fmt_IsConvertible(Format f) {
    const FormatInfo* i = fmt_Info(f);
    if (!i) return false;
    switch (i->kind) {
        case FormatKind::Color:
        case FormatKind::Luminance:
        case FormatKind::Alpha:
        case FormatKind::Palette:
        case FormatKind::Block:
            return true;
        default:
            return false;
    }
}

// Bump and video formats pass here even though fmt_IsConvertible refuses them, so being an image
// does not mean that the pixels can be converted.
bool fmt_IsImage(Format f) {
    const FormatInfo* i = fmt_Info(f);
    return i && i->kind != FormatKind::Depth && i->kind != FormatKind::Index && i->kind != FormatKind::Vertex;
}

uint32_t fmt_Pitch(Format f, uint32_t width) {
    const FormatInfo* i = fmt_Info(f);
    if (!i) return 0;
    // Partial blocks round up: a DXT1 row 10 texels wide takes (10 + 3) / 4 = 3 blocks, 24 bytes.
    // A width of 0 still gives one block here, while the other formats give 0.
    if (i->block == 4) return std::max(1u, (width + 3) / 4) * i->bytes;
    // Rows are tightly packed without alignment: 3 pixels of R8G8B8 take 9 bytes.
    return width * i->bytes;
}

// Counts rows of blocks for DXT, to go with the pitch from fmt_Pitch. An unknown format returns
// the height, but its pitch of 0 still makes fmt_LevelSize 0.
uint32_t fmt_Rows(Format f, uint32_t height) {
    return fmt_IsBlock(f) ? std::max(1u, (height + 3) / 4) : height;
}

uint64_t fmt_LevelSize(Format f, uint32_t width, uint32_t height) {
    // The cast comes before the multiplication so that the product is formed in 64 bits and a
    // large level does not wrap.
    return static_cast<uint64_t>(fmt_Pitch(f, width)) * fmt_Rows(f, height);
}

uint32_t fmt_FullChain(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    // The longer side sets the count, because the shorter one stays at 1 once it gets there. For
    // 256x64 the loop halves 256 eight times, giving 9 levels; a size of 0 gives 1.
    for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++n;
    return n;
}

// Reads a single pixel, so DXT formats are not handled here but go through dxt_DecodeBlock. They
// fall to the default and give 0, as do depth, bump and video formats.
uint32_t fmt_UnpackArgb(Format f, const uint8_t* p, const uint32_t* palette) {
    switch (f) {
        case FMT_A8R8G8B8:
            return rd32(p);
        case FMT_X8R8G8B8:
            // The unused byte may hold anything, so it is overwritten with full alpha rather than
            // passed on.
            return rd32(p) | 0xFF000000u;
        case FMT_R8G8B8:
            return rd24(p) | 0xFF000000u;
        case FMT_R5G6B5: {
            const uint32_t v = rd16(p);
            return argb(255, widen(v >> 11, 5), widen(v >> 5 & 63, 6), widen(v & 31, 5));
        }
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5: {
            const uint32_t v = rd16(p);
            const uint32_t a = f == FMT_A1R5G5B5 ? widen(v >> 15, 1) : 255;
            return argb(a, widen(v >> 10 & 31, 5), widen(v >> 5 & 31, 5), widen(v & 31, 5));
        }
        case FMT_A4R4G4B4:
        case FMT_X4R4G4B4: {
            const uint32_t v = rd16(p);
            const uint32_t a = f == FMT_A4R4G4B4 ? widen(v >> 12, 4) : 255;
            return argb(a, widen(v >> 8 & 15, 4), widen(v >> 4 & 15, 4), widen(v & 15, 4));
        }
        case FMT_R3G3B2:
            return argb(255, widen(p[0] >> 5, 3), widen(p[0] >> 2 & 7, 3), widen(p[0] & 3, 2));
        case FMT_A8R3G3B2: {
            const uint32_t v = rd16(p);
            return argb(v >> 8, widen(v >> 5 & 7, 3), widen(v >> 2 & 7, 3), widen(v & 3, 2));
        }
        case FMT_A8:
            // An alpha-only pixel has black as its colour.
            return static_cast<uint32_t>(p[0]) << 24;
        case FMT_L8:
            return argb(255, p[0], p[0], p[0]);
        case FMT_A8L8:
            // Luminance is the low byte and alpha the high one, which matches fmt_PackArgb.
            return argb(p[1], p[0], p[0], p[0]);
        case FMT_A4L4: {
            const uint32_t l = widen(p[0] & 15, 4);
            return argb(widen(p[0] >> 4, 4), l, l, l);
        }
        case FMT_P8:
            return palette ? palette[p[0]] : 0;
        case FMT_A8P8:
            // The pixel's own second byte replaces the alpha of the palette entry. Without a
            // palette the result is transparent black.
            return palette ? (palette[p[0]] & 0x00FFFFFFu) | static_cast<uint32_t>(p[1]) << 24 : 0;
        default:
            return 0;
    }
}

// The inverse of fmt_UnpackArgb, one pixel at a time. A format without a case, such as a palette
// or DXT one, leaves the destination untouched and reports nothing, so callers must check the
// format first.
void fmt_PackArgb(Format f, uint32_t c, uint8_t* p) {
    const uint32_t a = c >> 24, r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    switch (f) {
        case FMT_A8R8G8B8:
            wr32(p, c);
            break;
        case FMT_X8R8G8B8:
            wr32(p, c | 0xFF000000u);
            break;
        case FMT_R8G8B8:
            wr24(p, c);
            break;
        case FMT_R5G6B5:
            wr16(p, narrow(r, 5) << 11 | narrow(g, 6) << 5 | narrow(b, 5));
            break;
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5: {
            // Alpha shrinks to one bit, with 127 becoming 0 and 128 becoming 1, the same split
            // that narrow() would make.
            const uint32_t top = f == FMT_A1R5G5B5 ? (a >= 128) : 1;
            wr16(p, top << 15 | narrow(r, 5) << 10 | narrow(g, 5) << 5 | narrow(b, 5));
            break;
        }
        case FMT_A4R4G4B4:
        case FMT_X4R4G4B4: {
            const uint32_t top = f == FMT_A4R4G4B4 ? narrow(a, 4) : 15;
            wr16(p, top << 12 | narrow(r, 4) << 8 | narrow(g, 4) << 4 | narrow(b, 4));
            break;
        }
        case FMT_R3G3B2:
            p[0] = static_cast<uint8_t>(narrow(r, 3) << 5 | narrow(g, 3) << 2 | narrow(b, 2));
            break;
        case FMT_A8R3G3B2:
            wr16(p, a << 8 | narrow(r, 3) << 5 | narrow(g, 3) << 2 | narrow(b, 2));
            break;
        case FMT_A8:
            p[0] = static_cast<uint8_t>(a);
            break;
        case FMT_L8:
            p[0] = static_cast<uint8_t>(luminance(c));
            break;
        case FMT_A8L8:
            p[0] = static_cast<uint8_t>(luminance(c));
            p[1] = static_cast<uint8_t>(a);
            break;
        case FMT_A4L4:
            // Luminance is computed from the 8-bit channels and narrowed afterwards, so it is
            // rounded from full precision.
            p[0] = static_cast<uint8_t>(narrow(a, 4) << 4 | narrow(luminance(c), 4));
            break;
        default:
            break;
    }
}

bool fmt_ConvertRect(Format sf, const uint8_t* src, uint32_t srcPitch, Format df, uint8_t* dst,
                     uint32_t dstPitch, uint32_t width, uint32_t height, const uint32_t* palette) {
    const FormatInfo* si = fmt_Info(sf);
    const FormatInfo* di = fmt_Info(df);
    if (!si || !di) return false;
    // Comes before the convertibility checks so that depth, bump, index and similar data can be
    // copied too. No palette is needed on this path.
    if (sf == df) {  // any format copies as bytes
        const uint32_t rowBytes = fmt_Pitch(sf, width);
        // An empty area must be caught here, because fmt_Rows and fmt_Pitch round a DXT size of 0
        // up to one block. Only rowBytes are moved per row, so bytes between the row's end and the
        // pitch are left alone.
        const uint32_t rows = width && height ? fmt_Rows(sf, height) : 0;
        for (uint32_t y = 0; y < rows; ++y)
            std::memmove(dst + static_cast<size_t>(y) * dstPitch, src + static_cast<size_t>(y) * srcPitch,
                         rowBytes);
        return true;
    }
    if (!fmt_IsConvertible(sf) || !fmt_IsConvertible(df)) return false;
    // Turning ARGB into palette indices would need a colour search, which is not offered. These
    // refusals come before the test for an empty area, so an impossible pair gives false at any
    // size.
    if (di->kind == FormatKind::Palette) return false;
    if (si->kind == FormatKind::Palette && !palette) return false;
    if (width == 0 || height == 0) return true;
    uint32_t block[16];
    if (si->block == 4) {
        // Decode block by block into the destination's pixels.
        for (uint32_t by = 0; by < height; by += 4) {
            for (uint32_t bx = 0; bx < width; bx += 4) {
                // For DXT the pitch spans one row of blocks, so the texel row is divided by 4
                // first: texel (8, 4) lies in block row 1, block 2.
                const uint8_t* sb = src + static_cast<size_t>(by / 4) * srcPitch + (bx / 4) * si->bytes;
                dxt_DecodeBlock(sf, sb, block);
                // From DXT to another DXT format all 16 texels are re-encoded, including those
                // beyond the area's edge, so no clipping is needed. This also applies between DXT2
                // and DXT3, which are copied as bytes only when the formats are equal.
                if (di->block == 4) {
                    dxt_EncodeBlock(df, block,
                                    dst + static_cast<size_t>(by / 4) * dstPitch + (bx / 4) * di->bytes);
                    continue;
                }
                // A whole block into 32-bit ARGB: its rows are the decoded texels as they are.
                if (df == FMT_A8R8G8B8 && by + 4 <= height && bx + 4 <= width) {
                    for (uint32_t j = 0; j < 4; ++j) {
                        uint8_t* d = dst + static_cast<size_t>(by + j) * dstPitch + size_t{bx} * 4;
                        for (uint32_t i = 0; i < 4; ++i) wr32(d + i * 4, block[j * 4 + i]);
                    }
                    continue;
                }
                // Clips the block at the right and bottom edges. In an area 6 wide, the block at
                // bx = 4 writes only columns 4 and 5; writing all four could run past the
                // destination.
                for (uint32_t j = 0; j < 4 && by + j < height; ++j)
                    for (uint32_t i = 0; i < 4 && bx + i < width; ++i)
                        fmt_PackArgb(df, block[j * 4 + i],
                                     dst + static_cast<size_t>(by + j) * dstPitch + (bx + i) * di->bytes);
            }
        }
        return true;
    }
    if (di->block == 4) {
        for (uint32_t by = 0; by < height; by += 4) {
            for (uint32_t bx = 0; bx < width; bx += 4) {
                // Source pixels are brought to ARGB first, with edge pixels repeated, so the
                // encoder gets 16 defined texels even for a 1x1 level.
                gatherBlock(sf, src, srcPitch, si->bytes, bx, by, width, height, palette, block);
                dxt_EncodeBlock(df, block,
                                dst + static_cast<size_t>(by / 4) * dstPitch + (bx / 4) * di->bytes);
            }
        }
        return true;
    }
    // Neither side is a block format here, so each pixel goes through ARGB on its own, and source
    // and destination advance by their own pixel sizes.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
        for (uint32_t x = 0; x < width; ++x)
            fmt_PackArgb(df, fmt_UnpackArgb(sf, s + x * si->bytes, palette), d + x * di->bytes);
    }
    return true;
}

namespace {

// Shifting a 32-bit value by 32 is undefined in C++, so the full-width case is answered
// separately.
uint32_t depthMax(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

uint32_t quantiseDepth(float z, uint32_t bits) {
    const double clamped = std::clamp(static_cast<double>(z), 0.0, 1.0);
    return static_cast<uint32_t>(std::lround(clamped * depthMax(bits)));
}

}  // namespace

// Reads the word, replaces only the requested fields and writes it back, so clearing depth keeps
// the stencil and the reverse. A format that is not a depth format leaves memory untouched.
void fmt_WriteDepthStencil(Format f, uint8_t* p, bool writeDepth, float z, bool writeStencil,
                           uint32_t stencil) {
    const FormatInfo* i = fmt_Info(f);
    if (!i || i->kind != FormatKind::Depth) return;
    const uint32_t sbits = i->stencilBits, dbits = i->depthBits;
    // For D24X4S4 the shift is 32 - 24 = 8: depth fills bits 8 to 31, stencil bits 0 to 3, and the
    // unused bits 4 to 7 keep their old value. D15S1 shifts by 1.
    const uint32_t dshift = i->bytes * 8 - dbits;  // depth sits in the high bits
    uint32_t word = i->bytes == 2 ? rd16(p) : rd32(p);
    if (writeDepth) {
        const uint32_t mask = depthMax(dbits) << dshift;
        word = (word & ~mask) | (quantiseDepth(z, dbits) << dshift & mask);
    }
    // A stencil write to a format without stencil bits is ignored. Excess bits are cut off rather
    // than clamped, so 0x1F stored in 4 bits becomes 15.
    if (writeStencil && sbits) {
        const uint32_t mask = (1u << sbits) - 1;
        word = (word & ~mask) | (stencil & mask);
    }
    if (i->bytes == 2)
        wr16(p, word);
    else
        wr32(p, word);
}

float fmt_ReadDepth(Format f, const uint8_t* p) {
    const FormatInfo* i = fmt_Info(f);
    if (!i || i->kind != FormatKind::Depth) return 0.0f;
    const uint32_t word = i->bytes == 2 ? rd16(p) : rd32(p);
    const uint32_t dshift = i->bytes * 8 - i->depthBits;
    const uint32_t v = i->depthBits >= 32 ? word : (word >> dshift) & depthMax(i->depthBits);
    // Divides by the same maximum that quantiseDepth multiplies by, so a stored maximum reads back
    // as exactly 1. The 16-bit word 32768 gives about 0.500008, not 0.5.
    return static_cast<float>(static_cast<double>(v) / depthMax(i->depthBits));
}

uint32_t fmt_ReadStencil(Format f, const uint8_t* p) {
    const FormatInfo* i = fmt_Info(f);
    // Returns 0 both for a format without stencil and for a stored stencil of 0, so callers that
    // need to tell them apart must look at stencilBits.
    if (!i || i->kind != FormatKind::Depth || !i->stencilBits) return 0;
    const uint32_t word = i->bytes == 2 ? rd16(p) : rd32(p);
    return word & ((1u << i->stencilBits) - 1);
}

}  // namespace gfx8
