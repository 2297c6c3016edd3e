/*
 * Builds DDS, TGA and BMP files in memory, reads them with imgfile_Read, and checks the resulting
 * format, sizes, levels and pixels. DDS levels are expected to point into the file's own bytes, so
 * the file must outlive the record, while the TGA and BMP images are compared as 32-bit ARGB with
 * the top row first. The second half damages small files, one case per fault, and expects a
 * specific ImageFault and a cleared record. The byte offsets used for that damage depend on the
 * exact header layouts written by makeDds, makeTga and makeBmp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_bytes.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/image_file.h"

using namespace gfx8;

namespace {

using ximg::Bytes;
using ximg::makeBmp;
using ximg::makeTga;
using ximg::put16;
using ximg::put32;
using ximg::TgaHeader;

// Overwrites four bytes in place, low byte first. The vector does not grow, so at + 4 must lie
// within it.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// ---- DDS

struct DdsPixels {
    bool fourCC;
    Format format;  // the four-cc, or the format the masks name
    uint32_t bits, r, g, b, a;
};

// The uncompressed formats are described by bit masks; others fall to the default and go out as a
// four-cc. A8R8G8B8 and X8R8G8B8 differ only in the alpha mask, so a reader must look at that mask
// to tell them apart.
DdsPixels ddsPixels(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
            return {false, f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        case FMT_X8R8G8B8:
            return {false, f, 32, 0xFF0000, 0xFF00, 0xFF, 0};
        case FMT_R5G6B5:
            return {false, f, 16, 0xF800, 0x7E0, 0x1F, 0};
        case FMT_A4R4G4B4:
            return {false, f, 16, 0xF00, 0xF0, 0xF, 0xF000};
        case FMT_A1R5G5B5:
            return {false, f, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
        default:
            return {true, f, 0, 0, 0, 0, 0};
    }
}

// A DDS header for mipCount levels (0: no count flag) and the bytes of
// dataLevels levels, each byte its level's number.
Bytes makeDds(Format f, uint32_t w, uint32_t h, uint32_t mipCount, uint32_t dataLevels) {
    const DdsPixels px = ddsPixels(f);
    Bytes b = {'D', 'D', 'S', ' '};
    // The size field leaves out the 4-byte magic, so level data starts at 4 + 124 = 128.
    put32(b, 124);
    // 0x1007 marks caps, height, width and pixel format as present; 0x20000 says the mip count is
    // valid.
    put32(b, 0x1007 | (mipCount ? 0x20000 : 0));
    // Height comes before width, which puts them at offsets 12 and 16.
    put32(b, h);
    put32(b, w);
    put32(b, fmt_Pitch(f, w));
    put32(b, 0);
    put32(b, mipCount);
    for (int i = 0; i < 11; ++i) put32(b, 0);
    put32(b, 32);
    // 0x4 means the four-cc is used, 0x40 that the RGB masks are, and 0x1 that the alpha mask
    // counts too.
    put32(b, px.fourCC ? 0x4 : (0x40 | (px.a ? 0x1 : 0)));
    // The format's own numeric value serves as the four-cc.
    put32(b, px.fourCC ? f : 0);
    put32(b, px.bits);
    put32(b, px.r);
    put32(b, px.g);
    put32(b, px.b);
    put32(b, px.a);
    // 0x1000 marks a texture; 0x400008 adds the mipmap and complex bits for files with more than
    // one level.
    put32(b, 0x1000 | (mipCount > 1 ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i) put32(b, 0);
    // The data is independent of the count in the header, so a file can claim levels it does not
    // hold. Filling each level with its own number lets a test see which level a pointer reached.
    for (uint32_t i = 0; i < dataLevels; ++i)
        b.insert(b.end(), fmt_LevelSize(f, fmt_LevelExtent(w, i), fmt_LevelExtent(h, i)), uint8_t(i));
    return b;
}

TEST(Gfx8xImageFile, DdsKeepsEachFormatAndItsLevelsAsStored) {
    // Seven levels is the full chain of a 64-pixel side: 64, 32, 16, 8, 4, 2, 1. The 6x10 DXT1
    // case takes 2 x 3 blocks of 8 bytes, 48 in all.
    const struct {
        Format format;
        uint32_t w, h, mips;
    } cases[] = {
        {FMT_A8R8G8B8, 64, 64, 7}, {FMT_X8R8G8B8, 8, 4, 4}, {FMT_R5G6B5, 16, 16, 1}, {FMT_A4R4G4B4, 4, 8, 2},
        {FMT_A1R5G5B5, 2, 2, 2},   {FMT_DXT1, 64, 64, 7},   {FMT_DXT3, 64, 64, 7},   {FMT_DXT5, 64, 32, 7},
        {FMT_DXT1, 6, 10, 0},  // no count: one level, blocks rounded up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fmt_Name(c.format)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const uint32_t levels = c.mips ? c.mips : 1;
        const Bytes file = makeDds(c.format, c.w, c.h, c.mips, levels);
        ImageFile img;
        ASSERT_EQ(imgfile_Read(file.data(), file.size(), 8192, &img), OK) << imgfile_FaultName(img.fault);
        EXPECT_EQ(img.fileFormat, XIFF_DDS);
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.levels, levels);
        EXPECT_EQ(img.format, c.format);
        // No decoded copy is made for DDS; the level pointers checked below lead straight into the
        // file buffer.
        EXPECT_TRUE(img.pixels.empty());
        // Walks the file in step with the levels: each one must begin where the previous one
        // ended, with no padding between them.
        uint64_t at = 128;
        for (uint32_t i = 0; i < levels; ++i) {
            const uint32_t w = fmt_LevelExtent(c.w, i), h = fmt_LevelExtent(c.h, i);
            EXPECT_EQ(img.level[i].bits, file.data() + at) << "level " << i;
            EXPECT_EQ(img.level[i].bits[0], i);
            EXPECT_EQ(img.level[i].pitch, fmt_Pitch(c.format, w));
            EXPECT_EQ(img.level[i].width, w);
            EXPECT_EQ(img.level[i].height, h);
            at += fmt_LevelSize(c.format, w, h);
        }
        // The levels together account for the whole file, which also checks the arithmetic of the
        // walk.
        EXPECT_EQ(at, file.size());
    }
}

// ---- TGA

std::vector<uint32_t> readPixels(const Bytes& file, ImageFile* img) {
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(imgfile_Read(file.data(), file.size(), 8192, img), OK) << imgfile_FaultName(img->fault);
    // After a failed read there is no level to follow, so an empty result is returned and the
    // caller's comparison fails instead of a bad pointer being read.
    if (img->levels != 1) return {};
    EXPECT_EQ(img->level[0].pitch, img->width * 4);
    // The vector copies the pixels out of the record, so the result stays valid when img is read
    // into again.
    const uint32_t* p = reinterpret_cast<const uint32_t*>(img->level[0].bits);
    return std::vector<uint32_t>(p, p + uint64_t(img->width) * img->height);
}

// A 3x2 image, top row first: the same pixels however the file orders its rows and columns.
const std::vector<uint32_t> kUpright = {0xFF102030, 0x80405060, 0x00708090,
                                        0xFFA0B0C0, 0x7FD0E0F0, 0x01020304};

TEST(Gfx8xImageFile, TgaTrueColourLoadsUprightFromEitherOrigin) {
    // TGA stores blue, green, red, alpha, which is the ARGB word with its low byte first.
    auto bgra = [](uint32_t argb) {
        return Bytes{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
    };
    // In the descriptor, 0x20 means top row first, 0x10 means right to left, and the low four bits
    // give 8 alpha bits. For bottom first, file pixel 0 is kUpright[3], the start of the lower
    // row.
    const struct {
        const char* name;
        uint8_t descriptor;
        int order[6];  // file pixel k is kUpright[order[k]]
    } cases[] = {
        {"top first", 0x28, {0, 1, 2, 3, 4, 5}},
        {"bottom first", 0x08, {3, 4, 5, 0, 1, 2}},
        {"bottom first, right to left", 0x18, {5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body;
        for (int k : c.order) {
            const Bytes p = bgra(kUpright[k]);
            body.insert(body.end(), p.begin(), p.end());
        }
        ImageFile img;
        EXPECT_EQ(
            readPixels(makeTga({.type = 2, .w = 3, .h = 2, .bits = 32, .descriptor = c.descriptor}, body),
                       &img),
            kUpright);
        EXPECT_EQ(img.fileFormat, XIFF_TGA);
        EXPECT_EQ(img.width, 3u);
        EXPECT_EQ(img.height, 2u);
        EXPECT_EQ(img.format, FMT_A8R8G8B8);
    }
}

TEST(Gfx8xImageFile, TgaDepthsDecodeToTheirFormat) {
    // The reported format is that of the file, while the pixels come out as 32-bit ARGB. Bytes
    // 0x1F, 0x7C form 0x7C1F: red 31, green 0, blue 31, each 31 widening to 0xFF. The top bit is
    // clear, which means alpha 0 at 16 bits but is ignored at 15.
    const struct {
        uint8_t type, bits;
        Bytes pixel;
        Format format;
        uint32_t argb;
    } cases[] = {
        {2, 24, {0x30, 0x20, 0x10}, FMT_R8G8B8, 0xFF102030},
        {2, 16, {0x1F, 0x7C}, FMT_A1R5G5B5, 0x00FF00FF},  // alpha bit clear
        {2, 16, {0xE0, 0x83}, FMT_A1R5G5B5, 0xFF00FF00},
        {2, 15, {0x1F, 0x7C}, FMT_X1R5G5B5, 0xFFFF00FF},  // the top bit is not alpha
        {3, 8, {0x5A}, FMT_L8, 0xFF5A5A5A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fmt_Name(c.format)) + " " + std::to_string(c.argb));
        ImageFile img;
        EXPECT_EQ(readPixels(makeTga({.type = c.type, .w = 1, .h = 1, .bits = c.bits}, c.pixel), &img),
                  std::vector<uint32_t>{c.argb});
        EXPECT_EQ(img.format, c.format);
    }
}

TEST(Gfx8xImageFile, TgaRunsMatchTheRawImage) {
    // 4x2, top first: a run of 5 crossing into the second row, then 3 raw pixels.
    const Bytes rle = {0x84, 0x30, 0x20, 0x10, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ImageFile img;
    const std::vector<uint32_t> want = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030,
                                        0xFF102030, 0xFF030201, 0xFF060504, 0xFF090807};
    // The three id bytes sit between header and packets, so the decoder must skip them before
    // reading its first packet.
    EXPECT_EQ(
        readPixels(makeTga({.type = 10, .w = 4, .h = 2, .bits = 24, .descriptor = 0x20, .idLength = 3}, rle),
                   &img),
        want);
    EXPECT_EQ(img.format, FMT_R8G8B8);
    // Bottom first, the rows swap.
    const std::vector<uint32_t> flipped(want.begin() + 4, want.end());
    std::vector<uint32_t> both = flipped;
    both.insert(both.end(), want.begin(), want.begin() + 4);
    EXPECT_EQ(readPixels(makeTga({.type = 10, .w = 4, .h = 2, .bits = 24}, rle), &img), both);
}

TEST(Gfx8xImageFile, TgaColourMapsOf24And32Bits) {
    // Map entries for indices 2, 3 and 4; pixels index 4, 2, 3.
    const struct {
        uint8_t mapBits;
        Bytes map;
        uint32_t colours[3];
    } cases[] = {
        {24, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0xFF030201, 0xFF060504, 0xFF090807}},
        {32, {1, 2, 3, 0x40, 4, 5, 6, 0x80, 7, 8, 9, 0xC0}, {0x40030201, 0x80060504, 0xC0090807}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mapBits));
        Bytes rest = c.map;
        rest.insert(rest.end(), {4, 2, 3});
        ImageFile img;
        EXPECT_EQ(readPixels(makeTga({.type = 1,
                                      .mapType = 1,
                                      .mapFirst = 2,
                                      .mapLength = 3,
                                      .mapBits = c.mapBits,
                                      .w = 3,
                                      .h = 1,
                                      .bits = 8,
                                      .descriptor = 0x20},
                                     rest),
                             &img),
                  (std::vector<uint32_t>{c.colours[2], c.colours[0], c.colours[1]}));
        EXPECT_EQ(img.format, FMT_P8);
        // The count takes in the unused indices below the first entry: 2 + 3 = 5. Those entries
        // read as 0.
        EXPECT_EQ(img.paletteCount, 5u);
        EXPECT_EQ(img.palette[0], 0u);
        EXPECT_EQ(img.palette[2], c.colours[0]);
        EXPECT_EQ(img.palette[4], c.colours[2]);
    }
}

// ---- BMP

TEST(Gfx8xImageFile, BmpOfEachDepthLoadsUpright) {
    // Entries are blue, green, red and a reserved byte. That byte is 0 here, yet the expected
    // colours are opaque, so it must not be taken for alpha.
    const Bytes palette = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0};
    // The 24-bit rows have 9 bytes of pixels and 3 of padding. That case passes height -2 and must
    // report 2 with its rows left in order, while the other two store the bottom row first.
    const struct {
        const char* name;
        Bytes file;
        Format format;
        uint32_t paletteCount;
    } cases[] = {
        // 3x2 bottom up: the bottom row first, each padded to 4 bytes.
        {"8-bit", makeBmp(3, 2, 8, 3, palette, {2, 0, 1, 0, 0, 1, 2, 0}), FMT_P8, 3},
        {"24-bit top down",
         makeBmp(3, -2, 24, 0, {}, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,
                                    0x90, 0x80, 0x70, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0, 0}),
         FMT_R8G8B8, 0},
        {"32-bit", makeBmp(3, 2, 32, 0, {}, {0x90, 0x80, 0x70, 0, 0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0,
                                             0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0}),
         FMT_X8R8G8B8, 0},
    };
    const std::vector<uint32_t> want = {0xFF102030, 0xFF405060, 0xFF708090,
                                        0xFF708090, 0xFF102030, 0xFF405060};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile img;
        EXPECT_EQ(readPixels(c.file, &img), want);
        EXPECT_EQ(img.fileFormat, XIFF_BMP);
        EXPECT_EQ(img.width, 3u);
        EXPECT_EQ(img.height, 2u);
        EXPECT_EQ(img.levels, 1u);
        EXPECT_EQ(img.format, c.format);
        EXPECT_EQ(img.paletteCount, c.paletteCount);
    }
}

// Decoded pixels live in the record's own vector and level[0].bits points into it. Moving a vector
// hands over its heap buffer, so the pointer stays good; a copy of the buffer would leave it aimed
// at the old one.
TEST(Gfx8xImageFile, RecordMovesWithItsPixels) {
    const Bytes file = makeTga({.type = 3, .w = 2, .h = 1, .bits = 8, .descriptor = 0x20}, {7, 9});
    ImageFile img;
    ASSERT_EQ(imgfile_Read(file.data(), file.size(), 8192, &img), OK);
    const ImageFile moved = std::move(img);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(moved.level[0].bits);
    EXPECT_EQ(p, moved.pixels.data());
    EXPECT_EQ(p[1], 0xFF090909u);
}

// ---- bad files

Bytes truncated(Bytes b, size_t n) {
    // The three helpers take the file by value, so a base file can serve many cases unchanged.
    b.resize(n);
    return b;
}

Bytes edited(Bytes b, size_t at, uint32_t v) {
    set32(b, at, v);
    return b;
}

// Overwrites without growing: at plus the length of the new bytes must stay within the file.
Bytes patched(Bytes b, size_t at, const Bytes& with) {
    std::copy(with.begin(), with.end(), b.begin() + at);
    return b;
}

struct BadCase {
    const char* name;
    Bytes file;
    ImageFault fault;
};

// Small base files, mostly damaged in one place per case, so the expected fault has a single
// cause. Offsets count from the start of the file: in DDS the mip count is at 28, the four-cc at
// 84 and the red mask at 92; in BMP the pixel offset is at 10, the sides at 18 and 22, the depth
// at 28 and the colour count at 46.
std::vector<BadCase> badCases() {
    const Bytes dds = makeDds(FMT_A8R8G8B8, 64, 64, 7, 7);
    const Bytes dxt = makeDds(FMT_DXT1, 16, 16, 5, 5);
    const Bytes tga = makeTga({.type = 2, .w = 2, .h = 2, .bits = 24}, Bytes(12, 1));
    // The header takes 18 bytes and the map 6, so the two pixel indices start at 18 + 6. The map
    // covers indices 1 and 2, which makes 0 too low and 3 too high.
    const Bytes mapped = makeTga(
        {.type = 1, .mapType = 1, .mapFirst = 1, .mapLength = 2, .mapBits = 24, .w = 2, .h = 1, .bits = 8},
        {1, 2, 3, 4, 5, 6, 1, 2});
    // Each 2-pixel row is padded to 4 bytes. The first index follows 54 header bytes and 8 palette
    // bytes.
    const Bytes bmp8 = makeBmp(2, 2, 8, 2, {1, 2, 3, 0, 4, 5, 6, 0}, {0, 1, 0, 0, 1, 0, 0, 0});
    const Bytes bmp24 = makeBmp(2, 2, 24, 0, {}, Bytes(16, 1));
    // Claims 2048 x 2048 blocks of 8 bytes, 32 MiB, with nothing behind the header.
    Bytes big = makeDds(FMT_DXT1, 8192, 8192, 1, 0);
    // A few numbers: mip count 8 is one above the full chain of a 64-pixel side. The pixel offset
    // 0xFFFFFFF0 plus 16 bytes of rows wraps to 0 in 32 bits, so a bounds check must not add in
    // that width. Packet 0x82 is a run of 3 in an image of 2 pixels. In the 8192 square RLE file,
    // the first packet covers 128 pixels and the second lacks part of its colour.
    return {
        {"empty", {}, ImageFault::Empty},
        {"not an image", {'P', 'K', 3, 4, 0, 0, 0, 0}, ImageFault::Unrecognised},
        {"dds header cut", truncated(dds, 100), ImageFault::Truncated},
        {"dds magic only", {'D', 'D', 'S', ' '}, ImageFault::Truncated},
        {"dds mip count past its data", truncated(dds, dds.size() - 1), ImageFault::Truncated},
        {"dds level 0 cut", truncated(dxt, 128 + 100), ImageFault::Truncated},
        {"dds mip count above the full chain", edited(dds, 28, 8), ImageFault::BadMipCount},
        {"dds mip count of 2^32-1", edited(dds, 28, 0xFFFFFFFF), ImageFault::BadMipCount},
        {"dds width 0", edited(dds, 16, 0), ImageFault::ZeroSide},
        {"dds height 0", edited(dds, 12, 0), ImageFault::ZeroSide},
        {"dds side above the limit", edited(dds, 16, 8193), ImageFault::TooLarge},
        {"dds side of 2^32-1", edited(dds, 12, 0xFFFFFFFF), ImageFault::TooLarge},
        {"dds 8192 square with no level", big, ImageFault::Truncated},
        {"dds header size", edited(dds, 4, 100), ImageFault::Unsupported},
        {"dds unknown four-cc", edited(dxt, 84, MakeFourCC('A', 'T', 'I', '2')), ImageFault::Unsupported},
        {"dds unknown masks", edited(dds, 92, 0xFF), ImageFault::Unsupported},
        {"dds cube map", edited(dds, 112, 0xFE00), ImageFault::Unsupported},
        {"tga header cut", truncated(tga, 17), ImageFault::Truncated},
        {"tga pixels cut", truncated(tga, tga.size() - 1), ImageFault::Truncated},
        {"tga id past the data", patched(tga, 0, {255}), ImageFault::Truncated},
        {"tga width 0", makeTga({.type = 2, .w = 0, .h = 2, .bits = 24}, {}), ImageFault::ZeroSide},
        {"tga side above the limit", makeTga({.type = 2, .w = 8193, .h = 1, .bits = 24}, {}),
         ImageFault::TooLarge},
        {"tga type 4", makeTga({.type = 4, .w = 1, .h = 1, .bits = 24}, {1, 2, 3}), ImageFault::Unrecognised},
        {"tga colour-map type 2", makeTga({.type = 2, .mapType = 2, .w = 1, .h = 1, .bits = 24}, {1, 2, 3}),
         ImageFault::Unrecognised},
        {"tga 12-bit pixels", makeTga({.type = 2, .w = 1, .h = 1, .bits = 12}, {1, 2}),
         ImageFault::Unsupported},
        {"tga 8-bit true colour", makeTga({.type = 2, .w = 1, .h = 1, .bits = 8}, {1}),
         ImageFault::Unsupported},
        {"tga mapped without a map", makeTga({.type = 1, .w = 1, .h = 1, .bits = 8}, {0}),
         ImageFault::Unsupported},
        {"tga map entry of 8 bits",
         makeTga({.type = 1, .mapType = 1, .mapLength = 1, .mapBits = 8, .w = 1, .h = 1, .bits = 8}, {0, 0}),
         ImageFault::Unsupported},
        {"tga map cut", truncated(mapped, 18 + 5), ImageFault::Truncated},
        {"tga map of 257 entries",
         makeTga({.type = 1, .mapType = 1, .mapLength = 257, .mapBits = 24, .w = 1, .h = 1, .bits = 8},
                 Bytes(257 * 3 + 1, 0)),
         ImageFault::BadPalette},
        {"tga index above its map", patched(mapped, 18 + 6, {3}), ImageFault::BadColourIndex},
        {"tga index below its map", patched(mapped, 18 + 6, {0}), ImageFault::BadColourIndex},
        {"tga rle run past the image",
         makeTga({.type = 10, .w = 2, .h = 1, .bits = 24}, {0x82, 1, 2, 3, 0, 0, 0, 0}), ImageFault::BadRun},
        {"tga rle raw packet past the image",
         makeTga({.type = 10, .w = 2, .h = 1, .bits = 24}, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         ImageFault::BadRun},
        {"tga rle packet cut",
         makeTga({.type = 10, .w = 4, .h = 1, .bits = 24}, {0x81, 1, 2, 3, 0x01, 1, 2, 3, 4}),
         ImageFault::Truncated},
        {"tga rle run's pixel cut",
         makeTga({.type = 10, .w = 4, .h = 1, .bits = 24}, {0x81, 1, 2, 3, 0x81, 1, 2}),
         ImageFault::Truncated},
        {"tga rle 8192 square from 8 bytes",
         makeTga({.type = 10, .w = 8192, .h = 8192, .bits = 32}, {0xFF, 1, 2, 3, 4, 0xFF, 1, 2}),
         ImageFault::Truncated},
        {"bmp header cut", truncated(bmp24, 53), ImageFault::Truncated},
        {"bmp rows cut", truncated(bmp24, bmp24.size() - 1), ImageFault::Truncated},
        {"bmp pixel offset past the data", edited(bmp24, 10, 0xFFFFFFF0), ImageFault::Truncated},
        {"bmp info header past the data", edited(bmp8, 14, 0xFFFFFFF0), ImageFault::Truncated},
        {"bmp palette cut", truncated(bmp8, 14 + 40 + 7), ImageFault::Truncated},
        {"bmp palette of 257 entries", edited(bmp8, 46, 257), ImageFault::BadPalette},
        {"bmp index beyond its palette", patched(bmp8, 14 + 40 + 8, {2}), ImageFault::BadColourIndex},
        {"bmp width 0", edited(bmp24, 18, 0), ImageFault::ZeroSide},
        {"bmp height 0", edited(bmp24, 22, 0), ImageFault::ZeroSide},
        {"bmp height above the limit", edited(bmp24, 22, 0xFFFFDFFF) /* -8193 */, ImageFault::TooLarge},
        {"bmp negative width", edited(bmp24, 18, 0xFFFFFFFE), ImageFault::Unsupported},
        {"bmp 16 bits", patched(bmp24, 28, {16, 0}), ImageFault::Unsupported},
        {"bmp compressed", edited(bmp8, 30, 1), ImageFault::Unsupported},
        {"bmp core header", edited(bmp24, 14, 12), ImageFault::Unsupported},
    };
}

TEST(Gfx8xImageFile, BadFilesFailCleanly) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        // Exactly the file's bytes on the heap, so a read past them is caught.
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.file.size()]);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!c.file.empty()) std::memcpy(bytes.get(), c.file.data(), c.file.size());
        ImageFile img;
        // A value the reader must overwrite: without it, the check for 0 levels would pass even if
        // a failed read left the record alone.
        img.levels = 9;
        EXPECT_EQ(imgfile_Read(bytes.get(), c.file.size(), 8192, &img), XERR_INVALIDDATA);
        EXPECT_EQ(img.fault, c.fault) << imgfile_FaultName(img.fault);
        EXPECT_EQ(img.levels, 0u);
        EXPECT_TRUE(img.pixels.empty());
    }
}

TEST(Gfx8xImageFile, SidesUpToTheLimitLoad) {
    // A single row of 2048 DXT1 blocks, 16384 bytes, is enough to reach the limit on one side.
    const Bytes dds = makeDds(FMT_DXT1, 8192, 4, 1, 1);
    const Bytes tga = makeTga({.type = 3, .w = 8192, .h = 1, .bits = 8, .descriptor = 0x20}, Bytes(8192, 0));
    ImageFile img;
    EXPECT_EQ(imgfile_Read(dds.data(), dds.size(), 8192, &img), OK);
    EXPECT_EQ(imgfile_Read(tga.data(), tga.size(), 8192, &img), OK);
    // The file that just loaded now fails, so the limit comes from the argument, and a side equal
    // to it is still accepted.
    EXPECT_EQ(imgfile_Read(tga.data(), tga.size(), 4096, &img), XERR_INVALIDDATA);
    EXPECT_EQ(img.fault, ImageFault::TooLarge);
}

}  // namespace
