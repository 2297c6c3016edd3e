/*
 * Turns one image into the bytes of a DDS file in memory. dds_Write checks the format, the size
 * and the level count before it emits anything, so a refused image leaves the output empty. It
 * then appends the header and walks down the mip chain, adding each level, converted to the target
 * format, at the end of the buffer. The halving works on the uncompressed texels, so the encoding
 * loss of one level does not carry into the next.
 */
#include "mkdds/dds_write.h"

#include <cstring>

#include "platform/gfx8/core/format.h"
#include "tool_support.h"

namespace {

// Header flags.
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
// Pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
// Caps.
constexpr uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;

// Averages the 8-bit channel at bit position shift over four texels and puts the mean back in
// place. Adding 2 before the division rounds a half up: 0, 0, 1 and 1 sum to 2 and give 1, not 0.
// Four times 255 still gives 255, so a mean cannot spill into the next channel and the caller can
// join the channels with OR.
uint32_t channelMean(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int shift) {
    const uint32_t sum =
        (a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF);
    return (sum + 2) / 4 << shift;
}

void appendHeader(gfx8::Format format, uint32_t width, uint32_t height, uint32_t levels,
                  std::vector<uint8_t>* out) {
    const bool block = format != gfx8::FMT_A8R8G8B8;
    out->insert(out->end(), {'D', 'D', 'S', ' '});
    tool_AppendWord(out, 124);
    tool_AppendWord(out,
                    kCaps | kHeight | kWidth | kPixelFormat | kMipMapCount | (block ? kLinearSize : kPitch));
    tool_AppendWord(out, height);
    tool_AppendWord(out, width);
    // The meaning of this word follows the flag chosen above: the byte size of the top level for a
    // block format, the bytes of one row for the uncompressed one. The two choices must change
    // together.
    tool_AppendWord(out, block ? static_cast<uint32_t>(gfx8::fmt_LevelSize(format, width, height))
                               : gfx8::fmt_Pitch(format, width));
    tool_AppendWord(out, 0);  // depth
    tool_AppendWord(out, levels);
    for (int i = 0; i < 11; ++i) tool_AppendWord(out, 0);
    tool_AppendWord(out, 32);
    // Both branches append seven words after the record's own size of 32, which keeps the header
    // at 124 bytes whichever is taken.
    if (block) {
        tool_AppendWord(out, kFourCC);
        // The enum value goes out unchanged as the four-character code.
        tool_AppendWord(out, format);
        for (int i = 0; i < 5; ++i) tool_AppendWord(out, 0);
    } else {
        tool_AppendWord(out, kRgb | kAlphaPixels);
        tool_AppendWord(out, 0);
        tool_AppendWord(out, 32);
        tool_AppendWord(out, 0x00FF0000);
        tool_AppendWord(out, 0x0000FF00);
        tool_AppendWord(out, 0x000000FF);
        tool_AppendWord(out, 0xFF000000);
    }
    tool_AppendWord(out, kTexture | (levels > 1 ? kComplex | kMipMap : 0));
    for (int i = 0; i < 4; ++i) tool_AppendWord(out, 0);  // caps 2 to 4, reserved
}

}  // namespace

DdsImage dds_HalveLevel(const DdsImage& level) {
    DdsImage half;
    if (level.width == 0 || level.height == 0 ||
        level.texels.size() != static_cast<size_t>(level.width) * level.height)
        return half;
    half.width = level.width > 1 ? level.width / 2 : 1;
    half.height = level.height > 1 ? level.height / 2 : 1;
    half.texels.resize(static_cast<size_t>(half.width) * half.height);
    for (uint32_t y = 0; y < half.height; ++y) {
        // A side of 1 pairs its single row or column with itself. A longer side rounds down: a
        // height of 5 gives 2 rows, made from rows 0 to 3.
        const uint32_t y0 = 2 * y < level.height ? 2 * y : level.height - 1;
        const uint32_t y1 = y0 + 1 < level.height ? y0 + 1 : y0;
        for (uint32_t x = 0; x < half.width; ++x) {
            const uint32_t x0 = 2 * x < level.width ? 2 * x : level.width - 1;
            const uint32_t x1 = x0 + 1 < level.width ? x0 + 1 : x0;
            const uint32_t a = level.texels[static_cast<size_t>(y0) * level.width + x0];
            const uint32_t b = level.texels[static_cast<size_t>(y0) * level.width + x1];
            const uint32_t c = level.texels[static_cast<size_t>(y1) * level.width + x0];
            const uint32_t d = level.texels[static_cast<size_t>(y1) * level.width + x1];
            half.texels[static_cast<size_t>(y) * half.width + x] =
                channelMean(a, b, c, d, 24) | channelMean(a, b, c, d, 16) | channelMean(a, b, c, d, 8) |
                channelMean(a, b, c, d, 0);
        }
    }
    return half;
}

std::string dds_Write(const DdsImage& top, gfx8::Format format, uint32_t levels, std::vector<uint8_t>* out) {
    out->clear();
    if (format != gfx8::FMT_A8R8G8B8 && format != gfx8::FMT_DXT1 && format != gfx8::FMT_DXT3 &&
        format != gfx8::FMT_DXT5)
        return std::string("cannot write the format ") + gfx8::fmt_Name(format) +
               " (A8R8G8B8, DXT1, DXT3 and DXT5 only)";
    if (top.width == 0 || top.height == 0 || top.width > kDdsMaxSide || top.height > kDdsMaxSide)
        return "a size of " + std::to_string(top.width) + "x" + std::to_string(top.height) +
               " (each side 1 to " + std::to_string(kDdsMaxSide) + ")";
    // Conversion reads the texels through a bare pointer, so their count must match the size
    // before the loop starts.
    if (top.texels.size() != static_cast<size_t>(top.width) * top.height)
        return "the texels do not match the size";
    const uint32_t full = gfx8::fmt_FullChain(top.width, top.height);
    if (levels == 0) levels = full;
    if (levels > full)
        return std::to_string(levels) + " levels, but a " + std::to_string(top.width) + "x" +
               std::to_string(top.height) + " image has " + std::to_string(full) + " at most";

    appendHeader(format, top.width, top.height, levels, out);
    DdsImage level = top;
    for (uint32_t i = 0; i < levels; ++i) {
        if (i > 0) level = dds_HalveLevel(level);
        // An offset is kept, not a pointer, because the resize may move the buffer; out->data() is
        // read after it for the same reason.
        const size_t at = out->size();
        out->resize(at + gfx8::fmt_LevelSize(format, level.width, level.height));
        // The texels as A8R8G8B8 bytes: the words of this little-endian host.
        gfx8::fmt_ConvertRect(gfx8::FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(level.texels.data()),
                              level.width * 4, format, out->data() + at, gfx8::fmt_Pitch(format, level.width),
                              level.width, level.height);
    }
    return "";
}
