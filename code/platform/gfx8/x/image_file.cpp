// File layouts (all words little-endian):
//
// DDS: "DDS ", then a 124-byte header: size 124, flags, height, width,
//   pitch or linear size, depth, mip count (used when flags has 0x20000),
//   11 reserved words, a 32-byte pixel format (size 32, flags: 0x4 four-cc,
//   0x40 RGB, 0x1 alpha; four-cc; bit count; R, G, B, A masks), caps, caps2
//   (cube maps and volumes are not read), 3 reserved words. The levels
//   follow, largest first, each packed (rows of pixels or of 4x4 blocks).
// TGA: an 18-byte header: id length, colour-map type (0 or 1), image type
//   (1 mapped, 2 true colour, 3 grey; 9, 10, 11 the same in RLE), map first
//   index, map length, map entry bits (15, 16, 24, 32), x and y origin,
//   width, height, pixel bits, descriptor (bits 0-3 alpha bits, bit 4
//   right-to-left, bit 5 top row first). Then the id, the colour map and the
//   pixels, B G R (A) or 5-5-5 words. An RLE packet is a byte n, then with
//   n's high bit one pixel repeated (n & 0x7F) + 1 times, else n + 1 pixels.
// BMP: "BM", file size, 4 reserved bytes, offset of the pixels; an info
//   header of at least 40 bytes: its size, width, height (negative: top row
//   first), planes, bit count (8, 24, 32), compression (0 only), image size,
//   two resolutions, colours used (0: 256 for 8 bits), colours important.
//   Then the palette (B G R x per entry) and rows padded to 4 bytes.
#include "platform/gfx8/x/image_file.h"

#include <cstring>
#include <utility>

#include "platform/gfx8/core/format.h"

namespace gfx8 {

namespace {

uint32_t readU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t fail(ImageFile* out, ImageFault fault) {
    *out = ImageFile();
    out->fault = fault;
    return XERR_INVALIDDATA;
}

ImageFault checkSides(uint64_t width, uint64_t height, uint32_t maxSide) {
    if (width == 0 || height == 0) return ImageFault::ZeroSide;
    if (width > maxSide || height > maxSide) return ImageFault::TooLarge;
    return ImageFault::None;
}

// Points level 0 at the decoded pixels.
void finishDecoded(ImageFile* out) {
    out->levels = 1;
    out->level[0] = {reinterpret_cast<const uint8_t*>(out->pixels.data()), out->width * 4, out->width,
                     out->height};
}

// ---- DDS

constexpr uint32_t kDdsHeaderEnd = 128;
constexpr uint32_t kDdsMipMapCount = 0x20000;
constexpr uint32_t kDdsFourCC = 0x4, kDdsRgb = 0x40, kDdsAlphaPixels = 0x1;
constexpr uint32_t kDdsCubeMap = 0x200, kDdsVolume = 0x200000;

struct DdsMasks {
    Format format;
    uint32_t bits, r, g, b, a;
};

constexpr DdsMasks kDdsMasks[] = {
    {FMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {FMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {FMT_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
    {FMT_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {FMT_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
};

Format ddsFormat(const uint8_t* pf) {
    const uint32_t flags = readU32(pf + 4);
    if (flags & kDdsFourCC) {
        const Format f = readU32(pf + 8);
        return f == FMT_DXT1 || f == FMT_DXT3 || f == FMT_DXT5 ? f : FMT_UNKNOWN;
    }
    if (!(flags & kDdsRgb)) return FMT_UNKNOWN;
    const uint32_t bits = readU32(pf + 12), a = (flags & kDdsAlphaPixels) ? readU32(pf + 28) : 0;
    for (const DdsMasks& m : kDdsMasks)
        if (bits == m.bits && readU32(pf + 16) == m.r && readU32(pf + 20) == m.g && readU32(pf + 24) == m.b &&
            a == m.a)
            return m.format;
    return FMT_UNKNOWN;
}

int32_t readDds(const uint8_t* data, uint64_t size, uint32_t maxSide, ImageFile* out) {
    if (size < kDdsHeaderEnd) return fail(out, ImageFault::Truncated);
    const uint8_t* h = data + 4;
    if (readU32(h) != 124 || readU32(h + 72) != 32) return fail(out, ImageFault::Unsupported);
    const uint32_t flags = readU32(h + 4), height = readU32(h + 8), width = readU32(h + 12);
    if (const ImageFault f = checkSides(width, height, maxSide); f != ImageFault::None) return fail(out, f);
    if (readU32(h + 108) & (kDdsCubeMap | kDdsVolume)) return fail(out, ImageFault::Unsupported);
    const Format format = ddsFormat(h + 72);
    if (format == FMT_UNKNOWN) return fail(out, ImageFault::Unsupported);
    uint32_t levels = (flags & kDdsMipMapCount) ? readU32(h + 24) : 1;
    if (levels == 0) levels = 1;
    if (levels > fmt_FullChain(width, height)) return fail(out, ImageFault::BadMipCount);

    uint64_t at = kDdsHeaderEnd;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint32_t w = fmt_LevelExtent(width, i), hgt = fmt_LevelExtent(height, i);
        const uint64_t bytes = fmt_LevelSize(format, w, hgt);
        if (bytes > size - at) return fail(out, ImageFault::Truncated);
        out->level[i] = {data + at, fmt_Pitch(format, w), w, hgt};
        at += bytes;
    }
    out->fileFormat = XIFF_DDS;
    out->width = width;
    out->height = height;
    out->levels = levels;
    out->format = format;
    return OK;
}

// ---- TGA

constexpr uint32_t kTgaHeader = 18;

uint32_t argbFrom555(uint32_t v, bool alpha) {
    const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    const uint32_t a = alpha ? ((v & 0x8000) ? 255 : 0) : 255;
    return a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
}

// One true-colour value of 15, 16, 24 or 32 bits.
uint32_t tgaColour(const uint8_t* p, uint32_t bits) {
    switch (bits) {
        case 15:
            return argbFrom555(readU16(p), false);
        case 16:
            return argbFrom555(readU16(p), true);
        case 24:
            return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        default:
            return readU32(p);
    }
}

struct TgaSource {
    uint32_t kind;  // 1 mapped, 2 true colour, 3 grey
    uint32_t bits;  // per pixel
    uint32_t mapFirst, mapLength;
    const uint32_t* map;  // ARGB entries, mapLength of them
};

// One pixel's ARGB, or false for an index outside the colour map.
bool tgaPixel(const TgaSource& s, const uint8_t* p, uint32_t* argb) {
    if (s.kind == 3) {
        *argb = 0xFF000000u | uint32_t(p[0]) * 0x010101u;
        return true;
    }
    if (s.kind == 2) {
        *argb = tgaColour(p, s.bits);
        return true;
    }
    const uint32_t index = p[0];
    if (index < s.mapFirst || index - s.mapFirst >= s.mapLength) return false;
    *argb = s.map[index - s.mapFirst];
    return true;
}

Format tgaFormat(const TgaSource& s) {
    if (s.kind == 1) return FMT_P8;
    if (s.kind == 3) return FMT_L8;
    switch (s.bits) {
        case 15:
            return FMT_X1R5G5B5;
        case 16:
            return FMT_A1R5G5B5;
        case 24:
            return FMT_R8G8B8;
        default:
            return FMT_A8R8G8B8;
    }
}

// Pixels in file order into dst; the data runs from p to end.
ImageFault tgaDecode(const TgaSource& s, bool rle, const uint8_t* p, const uint8_t* end, uint64_t count,
                     uint32_t* dst) {
    const uint64_t bpp = (s.bits + 7) / 8;
    uint64_t done = 0;
    while (done < count) {
        uint64_t n = 1;
        bool repeat = false;
        if (rle) {
            if (end - p < 1) return ImageFault::Truncated;
            repeat = (*p & 0x80) != 0;
            n = (*p & 0x7Fu) + 1;
            ++p;
            if (n > count - done) return ImageFault::BadRun;
        }
        const uint64_t need = repeat ? bpp : n * bpp;
        if (uint64_t(end - p) < need) return ImageFault::Truncated;
        for (uint64_t i = 0; i < n; ++i) {
            if (!tgaPixel(s, p, &dst[done + i])) return ImageFault::BadColourIndex;
            if (!repeat) p += bpp;
        }
        if (repeat) p += bpp;
        done += n;
    }
    return ImageFault::None;
}

// Rows and columns in file order to top row first, left to right.
void orient(uint32_t* px, uint32_t width, uint32_t height, bool bottomFirst, bool rightToLeft) {
    if (bottomFirst)
        for (uint32_t y = 0; y < height / 2; ++y) {
            uint32_t* a = px + uint64_t(y) * width;
            uint32_t* b = px + uint64_t(height - 1 - y) * width;
            for (uint32_t x = 0; x < width; ++x) std::swap(a[x], b[x]);
        }
    if (rightToLeft)
        for (uint32_t y = 0; y < height; ++y) {
            uint32_t* row = px + uint64_t(y) * width;
            for (uint32_t x = 0; x < width / 2; ++x) std::swap(row[x], row[width - 1 - x]);
        }
}

int32_t readTga(const uint8_t* data, uint64_t size, uint32_t maxSide, ImageFile* out) {
    // No magic: a file is a TGA when its type bytes say so.
    if (size < 3) return fail(out, ImageFault::Unrecognised);
    const uint32_t mapType = data[1], type = data[2], kind = type & 7;
    const bool rle = (type & 8) != 0;
    if (mapType > 1 || kind < 1 || kind > 3 || (type & ~0xBu) != 0)
        return fail(out, ImageFault::Unrecognised);
    if (size < kTgaHeader) return fail(out, ImageFault::Truncated);
    const uint32_t idLength = data[0];
    const uint32_t mapFirst = readU16(data + 3), mapLength = readU16(data + 5), mapBits = data[7];
    const uint32_t width = readU16(data + 12), height = readU16(data + 14), bits = data[16];
    const uint32_t descriptor = data[17];
    if (const ImageFault f = checkSides(width, height, maxSide); f != ImageFault::None) return fail(out, f);
    const bool bitsFit = kind == 1   ? bits == 8
                         : kind == 3 ? bits == 8
                                     : (bits == 15 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsFit) return fail(out, ImageFault::Unsupported);
    if (kind == 1 && mapType != 1) return fail(out, ImageFault::Unsupported);
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return fail(out, ImageFault::Unsupported);
    if (kind == 1 && mapLength > kImageFileMaxPalette) return fail(out, ImageFault::BadPalette);

    uint64_t at = kTgaHeader + uint64_t(idLength);
    const uint64_t mapBytes = mapType == 1 ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0;
    if (at > size || mapBytes > size - at) return fail(out, ImageFault::Truncated);
    uint32_t map[kImageFileMaxPalette];
    if (kind == 1)
        for (uint32_t i = 0; i < mapLength; ++i)
            map[i] = tgaColour(data + at + uint64_t(i) * ((mapBits + 7) / 8), mapBits);
    at += mapBytes;

    // Refuse data too short for the image before allocating it: raw pixels
    // take their bytes, RLE at least a packet per 128 pixels.
    const uint64_t count = uint64_t(width) * height, bpp = (bits + 7) / 8;
    const uint64_t least = rle ? (count + 127) / 128 * (1 + bpp) : count * bpp;
    if (least > size - at) return fail(out, ImageFault::Truncated);

    const TgaSource source{kind, bits, mapFirst, kind == 1 ? mapLength : 0, map};
    out->pixels.resize(count);
    if (const ImageFault f = tgaDecode(source, rle, data + at, data + size, count, out->pixels.data());
        f != ImageFault::None)
        return fail(out, f);
    orient(out->pixels.data(), width, height, !(descriptor & 0x20), (descriptor & 0x10) != 0);

    out->fileFormat = XIFF_TGA;
    out->width = width;
    out->height = height;
    out->format = tgaFormat(source);
    if (kind == 1) {
        for (uint32_t i = 0; i < mapLength && mapFirst + i < kImageFileMaxPalette; ++i)
            out->palette[mapFirst + i] = map[i];
        out->paletteCount =
            mapFirst + mapLength < kImageFileMaxPalette ? mapFirst + mapLength : kImageFileMaxPalette;
    }
    finishDecoded(out);
    return OK;
}

// ---- BMP

constexpr uint32_t kBmpFileHeader = 14, kBmpInfoHeader = 40;

int32_t readBmp(const uint8_t* data, uint64_t size, uint32_t maxSide, ImageFile* out) {
    if (size < kBmpFileHeader + kBmpInfoHeader) return fail(out, ImageFault::Truncated);
    const uint64_t pixelsAt = readU32(data + 10);
    const uint64_t infoSize = readU32(data + 14);
    if (infoSize < kBmpInfoHeader) return fail(out, ImageFault::Unsupported);
    const int32_t w = static_cast<int32_t>(readU32(data + 18)), h = static_cast<int32_t>(readU32(data + 22));
    const uint32_t bits = readU16(data + 28), compression = readU32(data + 30);
    const uint64_t width = w < 0 ? 0 : uint64_t(w);
    const bool topFirst = h < 0;
    const uint64_t height = topFirst ? uint64_t(-int64_t(h)) : uint64_t(h);
    if (w < 0) return fail(out, ImageFault::Unsupported);
    if (const ImageFault f = checkSides(width, height, maxSide); f != ImageFault::None) return fail(out, f);
    if ((bits != 8 && bits != 24 && bits != 32) || compression != 0 || readU16(data + 26) != 1)
        return fail(out, ImageFault::Unsupported);

    uint32_t colours = 0;
    if (bits == 8) {
        const uint64_t used = readU32(data + 46);
        if (used > kImageFileMaxPalette) return fail(out, ImageFault::BadPalette);
        colours = used ? uint32_t(used) : kImageFileMaxPalette;
        const uint64_t paletteAt = kBmpFileHeader + infoSize;
        if (paletteAt > size || uint64_t(colours) * 4 > size - paletteAt)
            return fail(out, ImageFault::Truncated);
        for (uint32_t i = 0; i < colours; ++i)
            out->palette[i] = 0xFF000000u | (readU32(data + paletteAt + uint64_t(i) * 4) & 0xFFFFFFu);
    }

    const uint64_t rowBytes = (width * bits / 8 + 3) & ~uint64_t(3);
    if (pixelsAt > size || rowBytes * height > size - pixelsAt) return fail(out, ImageFault::Truncated);
    out->pixels.resize(width * height);
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + pixelsAt + y * rowBytes;
        uint32_t* dst = out->pixels.data() + (topFirst ? y : height - 1 - y) * width;
        for (uint64_t x = 0; x < width; ++x) {
            if (bits == 8) {
                if (row[x] >= colours) return fail(out, ImageFault::BadColourIndex);
                dst[x] = out->palette[row[x]];
            } else {
                const uint8_t* p = row + x * (bits / 8);
                dst[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
    out->fileFormat = XIFF_BMP;
    out->width = uint32_t(width);
    out->height = uint32_t(height);
    out->format = bits == 8 ? FMT_P8 : bits == 24 ? FMT_R8G8B8 : FMT_X8R8G8B8;
    out->paletteCount = colours;
    finishDecoded(out);
    return OK;
}

}  // namespace

int32_t imgfile_Read(const uint8_t* data, uint64_t size, uint32_t maxSide, ImageFile* out) {
    *out = ImageFile();
    if (maxSide > kImageFileMaxSide) maxSide = kImageFileMaxSide;
    if (data == nullptr || size == 0) return fail(out, ImageFault::Empty);
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return readDds(data, size, maxSide, out);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return readBmp(data, size, maxSide, out);
    return readTga(data, size, maxSide, out);
}

const char* imgfile_FaultName(ImageFault fault) {
    switch (fault) {
        case ImageFault::None:
            return "none";
        case ImageFault::Empty:
            return "no data";
        case ImageFault::Unrecognised:
            return "not a DDS, TGA or BMP file";
        case ImageFault::Truncated:
            return "truncated";
        case ImageFault::ZeroSide:
            return "a side of 0";
        case ImageFault::TooLarge:
            return "a side above the limit";
        case ImageFault::Unsupported:
            return "a layout not read";
        case ImageFault::BadMipCount:
            return "more levels than the full chain";
        case ImageFault::BadColourIndex:
            return "a colour index beyond its map";
        case ImageFault::BadPalette:
            return "a palette of more than 256 entries";
        case ImageFault::BadRun:
            return "an RLE packet past the image";
    }
    return "unknown";
}

}  // namespace gfx8
