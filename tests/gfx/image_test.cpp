/*
 * Builds small TGA, PCX and raw files in memory, puts them on disk loose or in a pack, and
 * compares what the loaders return with values written out by hand or worked out by a simple
 * reference decoder. Tables of cases feed the parameterised tests, so one table checks the
 * whole-image loader, the row reader and, for PCX, the palettized loader too. Saved PCX files are
 * checked both by loading them back and byte by byte. Much of the checking is about memory: heap
 * use is recorded after the file is placed and must match again once the descriptor is freed. A
 * descriptor has to be initialised before its first load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "image_files.h"
#include "runtime/mem.h"
#include "testkit/files.h"

namespace {

using namespace imgtest;

// Copies the pixels out as 32-bit values, so it fits the 32-bit loads and not the palettized ones,
// whose pixels are one byte each. A descriptor without pixels gives an empty vector, which makes
// the comparison fail instead of reading through null.
std::vector<uint32_t> pixelsOf(const ImageDesc& d) {
    if (d.pixels == nullptr) return {};
    const uint32_t* p = static_cast<const uint32_t*>(d.pixels);
    return std::vector<uint32_t>(p, p + d.pixelCount);
}

// Writes the low byte first, which gives the blue, green, red, alpha order of TGA data: 0x11223344
// with four bytes becomes 44 33 22 11. With three bytes the alpha would be dropped.
Bytes argbBytes(std::initializer_list<uint32_t> pixels, uint32_t bytesPerPixel) {
    Bytes b;
    for (uint32_t v : pixels)
        for (uint32_t i = 0; i < bytesPerPixel; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

// What a row reader gives: every row once, gathered into the whole image
// top row first; each row's buffer scribbled over once the next has come,
// as the readers promise only that much.
struct GatheredRows {
    // The -1 sizes stay if the reader does not call size, and sizes counts those calls, so a
    // second announcement shows up as well as a missing one.
    int32_t width = -1, height = -1, sizes = 0;
    bool refuse = false;
    std::vector<uint32_t> pixels;
    std::vector<int32_t> given;  // the row numbers in the order they came
    uint32_t* last = nullptr;

    // The target carries a plain pointer to this object, so the object must stay in place and
    // alive for as long as the reader runs.
    ImgRowTarget Target() { return {size, row, this}; }
    static bool size(void* context, int32_t w, int32_t h) {
        GatheredRows* g = static_cast<GatheredRows*>(context);
        ++g->sizes;
        g->width = w;
        g->height = h;
        // The filler stands out in the comparison wherever a row was not delivered. A plain zero
        // would not do, because zero is the expected value of pixels the file's data does not
        // reach.
        g->pixels.assign(static_cast<size_t>(w) * h, 0xDEADBEEFu);
        return !g->refuse;
    }
    static void row(void* context, int32_t y, uint32_t* p) {
        GatheredRows* g = static_cast<GatheredRows*>(context);
        // Spoils the earlier row only when the reader has moved to another buffer. If it uses one
        // buffer for all rows, p already holds the new row and filling it would destroy the pixels
        // about to be copied.
        if (g->last != nullptr && g->last != p) std::fill_n(g->last, g->width, 0xBAADF00Du);
        std::copy_n(p, g->width, g->pixels.begin() + static_cast<ptrdiff_t>(y) * g->width);
        g->given.push_back(y);
        g->last = p;
    }
    // Each row 0..height-1 given exactly once.
    bool EachRowOnce() const {
        // Rows may come in any order, as a bottom-up file would give them, so the numbers are
        // sorted before being matched with their positions. With height 3, {2, 1, 0} passes, while
        // {0, 1, 1} fails at y = 2.
        std::vector<int32_t> sorted = given;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t y = 0; y < height; ++y)
            if (static_cast<size_t>(y) >= sorted.size() || sorted[static_cast<size_t>(y)] != y) return false;
        // The loop looks at the first height entries only; this catches surplus ones, such as {0,
        // 1, 2, 3} for a height of 3.
        return sorted.size() == static_cast<size_t>(height);
    }
};

// Base for both formats: the check below takes the row reader as a function pointer, so the TGA
// and PCX suites share it and differ only in the file and the expected pixels.
class ImageReader : public ImageFolderTest {
protected:
    // The row reader gives the file's pixels from either place, each row
    // once after the one size, and leaves the heap as it was.
    void ExpectRowsRead(int32_t (*read)(const char*, const ImgRowTarget&), const char* name,
                        const Bytes& file, int32_t width, int32_t height,
                        const std::vector<uint32_t>& expected) {
        for (Source where : kSources) {
            SCOPED_TRACE(SourceName(where));
            Place(where, name, file);
            DirtyHeap(1 << 16);
            // Taken after Place, so that whatever a mounted pack holds is not counted against the
            // reader. DirtyHeap has released its block by now and leaves only its contents behind.
            const auto before = HeapUse();
            GatheredRows rows;
            ASSERT_EQ(read(name, rows.Target()), kImgOk);
            EXPECT_EQ(rows.sizes, 1);
            EXPECT_EQ(rows.width, width);
            EXPECT_EQ(rows.height, height);
            EXPECT_TRUE(rows.EachRowOnce());
            EXPECT_EQ(rows.pixels, expected);
            EXPECT_EQ(HeapUse(), before);
        }
    }
};

// ---------------------------------------------------------------------------
// TGA

struct TgaCase {
    // Becomes part of the generated test name, so it must be unique within its table and made of
    // letters, digits or underscores.
    const char* name;
    Tga file;
    // The data in the file starts with the bottom row, so the rows here stand in the opposite
    // order to those in data.
    std::vector<uint32_t> expected;  // top row first
};

// In the case that runs on into the row above, 0x82 repeats 0x80000001 three times, filling the
// bottom row and the first pixel of the middle one. Then 0x01 brings two raw pixels: 0x80000002
// ends the middle row and 0x80000003 starts the top one, whose second pixel stays zero. The
// cut-short cases follow one rule: a pixel with only some of its bytes present is zero, so six
// bytes of 32-bit data give one pixel and the next is dropped.
const TgaCase kTgaCases[] = {
    {"true32KeepsAlphaBottomRowFirst",
     {.type = 2,
      .depth = 32,
      .width = 2,
      .height = 2,
      .data = argbBytes({0x11223344, 0x55667788, 0x99AABBCC, 0x01020304}, 4)},
     {0x99AABBCC, 0x01020304, 0x11223344, 0x55667788}},
    {"true24IsOpaque",
     {.type = 2, .depth = 24, .width = 2, .height = 1, .data = {1, 2, 3, 4, 5, 6}},
     {0xFF030201, 0xFF060504}},
    {"theTopFirstBitIsNotRead",
     {.type = 2,
      .depth = 32,
      .width = 1,
      .height = 3,
      .descriptor = 0x20,
      .data = argbBytes({0xA0000001, 0xA0000002, 0xA0000003}, 4)},
     {0xA0000003, 0xA0000002, 0xA0000001}},
    {"grey",
     {.type = 3, .depth = 8, .width = 1, .height = 2, .data = {0x10, 0x80}},
     {0xFF808080, 0xFF101010}},
    {"mappedWithAnIndexPastTheMap",
     {.type = 1,
      .depth = 8,
      .width = 3,
      .height = 1,
      .mapLength = 2,
      .mapEntryBits = 24,
      .data = {1, 2, 3, 4, 5, 6, /* indices */ 1, 0, 2}},
     {0xFF060504, 0xFF030201, 0}},
    {"mappedWithAnIndexPastTheFile",
     {.type = 1,
      .depth = 8,
      .width = 2,
      .height = 1,
      .mapLength = 200,
      .mapEntryBits = 24,
      .data = {1, 2, 3, 4, 5, 6}},
     {0, 0}},
    {"rle32RepeatThenRaw",
     {.type = 10,
      .depth = 32,
      .width = 3,
      .height = 1,
      .data = {0x81, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x78, 0x56, 0x34, 0x12}},
     {0x80FF0000, 0x80FF0000, 0x12345678}},
    {"rle24PacketsPastTheImageStopAtItsEnd",
     {.type = 10,
      .depth = 24,
      .width = 3,
      .height = 1,
      .data = {0x01, 1, 2, 3, 4, 5, 6, 0x83, 7, 8, 9, 0x85, 9, 9, 9}},
     {0xFF030201, 0xFF060504, 0xFF090807}},
    {"rlePacketsRunOnIntoTheRowAbove",
     {.type = 10,
      .depth = 32,
      .width = 2,
      .height = 3,
      .data = {0x82, 1, 0, 0, 0x80, 0x01, 2, 0, 0, 0x80, 3, 0, 0, 0x80}},
     {0x80000003, 0, 0x80000001, 0x80000002, 0x80000001, 0x80000001}},
    {"rleRawPacketPastTheData",
     {.type = 10, .depth = 32, .width = 3, .height = 1, .data = {0x02, 1, 2, 3, 4, 5, 6}},
     {0x04030201, 0, 0}},
    {"rleRepeatPacketWithoutItsPixel",
     {.type = 10, .depth = 24, .width = 2, .height = 1, .data = {0x80, 1, 2, 3, 0x81, 4, 5}},
     {0xFF030201, 0}},
    {"truePixelsCutShortAreZero",
     {.type = 2, .depth = 32, .width = 2, .height = 2, .data = {1, 2, 3, 4, 5, 6}},
     {0, 0, 0x04030201, 0}},
    {"true32AfterAnIdOfOddLength",
     {.type = 2,
      .depth = 32,
      .width = 2,
      .height = 2,
      .id = "abc",
      .data = argbBytes({0x11223344, 0x55667788, 0x99AABBCC, 0x01020304}, 4)},
     {0x99AABBCC, 0x01020304, 0x11223344, 0x55667788}},
    {"theIdIsSkipped",
     {.type = 3, .depth = 8, .width = 2, .height = 1, .id = "kestrel", .data = {0x20, 0x40}},
     {0xFF202020, 0xFF404040}},
};

// Found by the test framework when it prints a failing parameter; without it the report would show
// the raw bytes of the struct.
void PrintTo(const TgaCase& c, std::ostream* os) { *os << c.name; }

class TgaKinds : public ImageReader, public ::testing::WithParamInterface<TgaCase> {};

TEST_P(TgaKinds, DecodeFromLooseFilesAndPacks) {
    const TgaCase& c = GetParam();
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, "art\\Tile.tga", c.file.Build());
        const auto before = HeapUse();
        ImageDesc d;
        img_InitImage(&d);
        {
            // The guard's size must equal the reader's own request, four bytes a pixel at
            // alignment 32, so that the pixels fill the gap and end at the guard: 16 bytes for a 2
            // x 2 image. A different size could put the pixels elsewhere or leave slack that hides
            // an overrun. The inner scope releases the guard before heap use is compared.
            const HeapGuard guard(4u * c.file.width * c.file.height, 32);
            ASSERT_EQ(img_LoadTga(&d, "art\\Tile.tga"), kImgOk);
            EXPECT_TRUE(guard.Intact());
        }
        EXPECT_EQ(d.width, c.file.width);
        EXPECT_EQ(d.height, c.file.height);
        EXPECT_EQ(pixelsOf(d), c.expected);
        // The folder and the extension are dropped, and the letters keep their case.
        EXPECT_STREQ(d.name, "Tile");
        EXPECT_EQ(d.flags, 0u);
        img_FreeImage(&d);
        EXPECT_EQ(HeapUse(), before);
    }
}

TEST_P(TgaKinds, TheRowReaderGivesTheSameRows) {
    const TgaCase& c = GetParam();
    ExpectRowsRead(img_ReadTgaRows, "art\\Tile.tga", c.file.Build(), c.file.width, c.file.height, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaKinds, ::testing::ValuesIn(kTgaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageReader, TgaKindsItDoesNotDecodeComeOutZeroNotOldMemory) {
    struct Kind {
        uint8_t type, depth, mapEntryBits;
    };
    // Besides whole types that are not decoded, the list has decoded types with other depths:
    // grey, true colour and run-length coded at 16 bits, and mapped images whose map entries have
    // 16 or 32 bits instead of 24.
    const Kind kinds[] = {{0, 32, 0},  {4, 32, 0}, {5, 8, 0},  {8, 8, 0},   {9, 8, 0},  {11, 8, 0},
                          {12, 32, 0}, {3, 16, 0}, {2, 16, 0}, {10, 16, 0}, {1, 8, 16}, {1, 8, 32}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << int{k.type} << " depth " << int{k.depth} << " map "
                                        << int{k.mapEntryBits});
        Tga t{.type = k.type, .depth = k.depth, .width = 4, .height = 2};
        t.mapLength = k.mapEntryBits ? 2 : 0;
        t.mapEntryBits = k.mapEntryBits;
        // 64 bytes are more than the 32 that 4 x 2 pixels take at 32 bits, so the zeros cannot be
        // explained by data that ran out.
        t.data = Bytes(64, 0x5A);
        Place(Source::Loose, "odd.tga", t.Build());
        DirtyHeap(4096);
        ImageDesc d;
        img_InitImage(&d);
        // An undecoded kind still counts as a successful load with the right size. A caller cannot
        // tell it from an all-zero picture by the result code.
        ASSERT_EQ(img_LoadTga(&d, "odd.tga"), kImgOk);
        EXPECT_EQ(d.pixelCount, 8);
        EXPECT_EQ(pixelsOf(d), std::vector<uint32_t>(8, 0));
        img_FreeImage(&d);
    }
}

TEST_F(ImageReader, TgaSizesPastTheFieldsOrTheHeapGiveTwo) {
    // The kept sizes are what the descriptor holds after the failure: zero if a side did not fit
    // its field, the real size if the fields were set and only the allocation failed.
    struct Size {
        uint16_t width, height;
        int16_t keptWidth, keptHeight;
    };
    // 40000 does not fit the 16-bit fields; 32767 x 32767 x 4 bytes passes
    // 32 bits in a 32-bit product but not in 64, and no heap holds it.
    const Size sizes[] = {{40000, 1, 0, 0}, {1, 65535, 0, 0}, {32767, 32767, 32767, 32767}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        // The file is nothing but the 18-byte header, so the refusal has to come from the sizes
        // written there and not from the pixel data.
        Place(Source::Loose, "big.tga",
              Tga{.type = 2, .depth = 32, .width = s.width, .height = s.height}.Build());
        const auto before = HeapUse();
        ImageDesc d;
        img_InitImage(&d);
        EXPECT_EQ(img_LoadTga(&d, "big.tga"), kImgNoMemory);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(d.width, s.keptWidth);
        EXPECT_EQ(d.height, s.keptHeight);
        EXPECT_EQ(HeapUse(), before);
    }
}

// The largest block the main heap gives now.
uint32_t LargestBlock() {
    // Binary search: a request of lo bytes is known to succeed, or lo is 0, and requests above hi
    // are taken to fail. The upper bound is the first size that the fixture gives to GlobalHeaps.
    uint32_t lo = 0, hi = 0x100000;
    while (lo < hi) {
        // Rounds up so that the range shrinks at each step. With lo = 4 and hi = 5 it tries 5;
        // rounding down would try 4 again and, on success, loop forever.
        const uint32_t mid = lo + (hi - lo + 1) / 2;
        // Successful probes are released at once, so the search leaves the heap as full as it
        // found it.
        void* p = mem_GetMemEx(mid, 32, 0, "probe");
        if (p != nullptr) mem_FreeMem(p);
        (p != nullptr ? lo : hi) = p != nullptr ? mid : mid - 1;
    }
    return lo;
}

TEST_F(ImageReader, AReadWithNoRoomLeftForTheFileHoldsNoPixels) {
    Place(Source::Loose, "x.tga", Tga{}.Build());
    // Every gap of the heap taken but one, which the pixels then fill.
    std::vector<void*> taken;
    // While the largest gap is over 0x40000 bytes, all but 0x40000 of it is taken; a gap of that
    // size or less is taken whole. The loop ends when less than 16 bytes can be had. It should
    // leave the last large gap as the final entry of taken, so that freeing this entry opens a
    // single useful hole.
    for (uint32_t size = LargestBlock(); size >= 16; size = LargestBlock())
        taken.push_back(mem_GetMemEx(size > 0x40000 ? size - 0x40000 : size, 1, 0, "taken"));
    mem_FreeMem(taken.back());
    taken.pop_back();
    const uint32_t room = LargestBlock();
    ASSERT_GT(room, 0x1000u);
    // A row of four pixels takes 16 bytes, so this height fills the hole to within 15 bytes. A
    // hole of about 0x40000 bytes gives about 16384 rows, which still fits the signed 16-bit
    // height. The pixels can then be allocated, but no room is left for reading the file.
    const uint16_t height = static_cast<uint16_t>(room / 16);
    Place(Source::Loose, "x.tga",
          Tga{.type = 2, .depth = 32, .width = 4, .height = height, .data = Bytes(64, 1)}.Build());
    ImageDesc d;
    img_InitImage(&d);
    EXPECT_EQ(img_LoadTga(&d, "x.tga"), kImgNoMemory);
    EXPECT_EQ(d.pixels, nullptr);
    img_FreeImage(&d);
    for (void* p : taken) mem_FreeMem(p);
}

// Both kinds of slash separate folders. The name is cut at its first dot and then at eight
// characters, so "dots.in.name.tga" gives "dots" and "averyverylongname" gives "averyver".
TEST_F(ImageReader, TgaNamesAndTheFieldsItLeaves) {
    const struct {
        const char* file;
        const char* name;
    } names[] = {{"MAPS\\ROCKS.TGA", "ROCKS"},
                 {"a/b\\averyverylongname.tga", "averyver"},
                 {"noext", "noext"},
                 {"dots.in.name.tga", "dots"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.file);
        Place(Source::Loose, n.file, Tga{.type = 3, .depth = 8, .data = {7}}.Build());
        ImageDesc d;
        img_InitImage(&d);
        // With no zero byte left in the field, the string comparison works only if the loader ends
        // the name itself.
        std::memset(d.name, 'x', sizeof d.name);
        // Stale values show which fields the TGA loader writes: flags come back as zero, while the
        // width's log and mask keep what was put there.
        d.flags = 0x11;
        d.widthLog2 = 3;
        d.widthMask = 7;
        ASSERT_EQ(img_LoadTga(&d, n.file), kImgOk);
        EXPECT_STREQ(d.name, n.name);
        EXPECT_EQ(d.flags, 0u);
        EXPECT_EQ(d.widthLog2, 3);
        EXPECT_EQ(d.widthMask, 7u);
        img_FreeImage(&d);
    }
}

TEST_F(ImageReader, AMissingFileGivesOneAndLeavesTheDescriptor) {
    Place(Source::Pack, "there.tga", Tga{}.Build());
    // A single palettized descriptor serves all the loaders here, holding real pixels so that
    // there is something to lose.
    ImageDescPal d;
    img_InitImage48(&d);
    img_CreateBlank(&d, 2, 2);
    ImageDescPal copy = d;
    EXPECT_EQ(img_LoadTga(&d, "missing.tga"), kImgNotFound);
    EXPECT_EQ(img_LoadPcx(&d, "missing.pcx"), kImgNotFound);
    EXPECT_EQ(img_LoadPcxPalettized(&d, "missing.pcx"), kImgNotFound);
    // Equal bytes mean that the pixel pointer is kept along with the sizes. The contents of the
    // pixels themselves are not compared.
    EXPECT_EQ(std::memcmp(&d, &copy, sizeof d), 0);
    img_FreeImage48(&d);
    // These two run on a descriptor already released, so they show only the result code and that
    // no pixels appear.
    EXPECT_EQ(img_LoadRawFile(&d, "missing.raw"), kImgNotFound);
    EXPECT_EQ(img_LoadDds(&d, "missing.dds"), kImgNotFound);
    EXPECT_EQ(d.pixels, nullptr);
}

TEST_F(ImageReader, AReaderReleasesThePixelsItWasGiven) {
    // Both images are 8 x 8, so each needs the same 256 bytes of pixels and heap use can be
    // compared across formats. The colours do not matter and are not checked.
    Place(Source::Loose,
          {{"a.tga", Tga{.type = 2, .depth = 24, .width = 8, .height = 8, .data = Bytes(192, 1)}.Build()},
           {"b.pcx", Pcx{.xmax = 7, .ymax = 7, .lineBytes = 8, .data = pcx_Fill(64, 3)}.Build()}});
    ImageDesc d;
    img_InitImage(&d);
    ASSERT_EQ(img_LoadTga(&d, "a.tga"), kImgOk);
    // Heap use with one image held. Two more loads into the same descriptor must bring it back to
    // this figure; pixels not released would add a block each time.
    const auto once = HeapUse();
    ASSERT_EQ(img_LoadTga(&d, "a.tga"), kImgOk);
    ASSERT_EQ(img_LoadPcx(&d, "b.pcx"), kImgOk);
    EXPECT_EQ(HeapUse(), once);
    img_FreeImage(&d);
}

// ---------------------------------------------------------------------------
// PCX

// A 24-bit PCX of width x height whose lines are given plane by plane,
// padding included.
Pcx pcx24(uint16_t width, uint16_t height, uint16_t lineBytes, const Bytes& data) {
    // The header stores the last column and row, not the size, hence the minus one; a width or
    // height of 0 would wrap to 65535. Each line holds red, green and blue in turn, lineBytes of
    // each.
    return Pcx{.xmax = static_cast<uint16_t>(width - 1),
               .ymax = static_cast<uint16_t>(height - 1),
               .planes = 3,
               .lineBytes = lineBytes,
               .data = data,
               .palette = false};
}

struct PcxCase {
    const char* name;
    Pcx file;
    // Zero marks a pixel that the data does not reach. It cannot be mistaken for a colour, because
    // palette and 24-bit pixels alike have an alpha of 0xFF.
    std::vector<uint32_t> expected;
};

uint32_t colour(uint32_t i) { return Pcx::DefaultColour(i); }

// In the case where a run stops at its line, a line is 3 planes of 2 bytes. 0xC8 asks for eight
// fives, six fill the line and two are dropped; the next line then starts with 1, 2 for red, 3, 4
// for green and 5, 6 for blue, giving 0xFF010305 and 0xFF020406. A run of none still uses up its
// value byte: 0xC0, 9 writes nothing and the 9 is not read as a literal.
const PcxCase kPcxCases[] = {
    {"oddWidth24DropsThePadding",
     pcx24(3, 2, 4,
           [] {
               Bytes b = pcx_Literal({10, 20, 30, 0xEE, 40, 50, 60, 0xEE, 70, 80, 90, 0xEE});
               append(b, pcx_Literal({1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE}));
               return b;
           }()),
     {0xFF0A2846, 0xFF143250, 0xFF1E3C5A, 0xFF010407, 0xFF020508, 0xFF030609}},
    {"oddWidthPaletteDropsThePadding",
     Pcx{.xmax = 2, .ymax = 1, .lineBytes = 4, .data = pcx_Literal({1, 2, 3, 0xEE, 200, 0, 255, 0xEE})},
     {colour(1), colour(2), colour(3), colour(200), colour(0), colour(255)}},
    {"aRunNeverCarriesIntoTheNextLine",
     pcx24(2, 2, 2,
           [] {
               Bytes b = {0xC8, 5};
               append(b, pcx_Literal({1, 2, 3, 4, 5, 6}));
               return b;
           }()),
     {0xFF050505, 0xFF050505, 0xFF010305, 0xFF020406}},
    {"aRunOfNoneWritesNothing",
     Pcx{.xmax = 1, .ymax = 0, .lineBytes = 2, .data = {0xC0, 9, 4, 0xC1, 0xC5}},
     {colour(4), colour(0xC5)}},
    {"dataCutShortLeavesZeroPixels",
     Pcx{.xmax = 1, .ymax = 1, .lineBytes = 2, .data = {1, 2, 3}},
     {colour(1), colour(2), colour(3), 0}},
    {"aRunPastTheDataLeavesZeroPixels", pcx24(1, 2, 2, {0xC6, 1, 0xC6}), {0xFF010101, 0}},
    // Lines wide enough for short runs to be written several pixels at once.
    {"shortRunsInAWideLine",
     Pcx{.xmax = 9, .ymax = 0, .lineBytes = 10, .data = {0xC3, 1, 0xC1, 2, 0xC2, 3, 4, 0xC3, 5}},
     {colour(1), colour(1), colour(1), colour(2), colour(3), colour(3), colour(4), colour(5), colour(5),
      colour(5)}},
    {"shortRunsCutShortInAWideLineLeaveZero",
     Pcx{.xmax = 11, .ymax = 1, .lineBytes = 12, .data = {0xC2, 7, 0xC3, 9}},
     {colour(7), colour(7), colour(9), colour(9), colour(9), 0, 0, 0, 0, 0, 0, 0,
      0,         0,         0,         0,         0,         0, 0, 0, 0, 0, 0, 0}},
    {"aRunOfNoneInAWideLineThenTheEnd",
     Pcx{.xmax = 9, .ymax = 0, .lineBytes = 10, .data = {5, 0xC0, 9}},
     {colour(5), 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

void PrintTo(const PcxCase& c, std::ostream* os) { *os << c.name; }

class PcxKinds : public ImageReader, public ::testing::WithParamInterface<PcxCase> {};

TEST_P(PcxKinds, DecodeFromLooseFilesAndPacks) {
    const PcxCase& c = GetParam();
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, "pic.pcx", c.file.Build());
        const auto before = HeapUse();
        ImageDesc d;
        img_InitImage(&d);
        if (c.file.planes != 3) {
            // The palettized image is one block with a byte for each pixel followed by the
            // palette, so the gap has to cover both for the guard to sit right behind it.
            const HeapGuard guard(static_cast<uint32_t>(c.expected.size()) + kImgPaletteBytes, 32);
            ImageDescPal p;
            img_InitImage48(&p);
            ASSERT_EQ(img_LoadPcxPalettized(&p, "pic.pcx"), kImgOk);
            EXPECT_TRUE(guard.Intact());
            img_FreeImage48(&p);
        }
        {
            // The same picture as 32-bit pixels, so the gap is four bytes a pixel with no palette.
            // The earlier guard is gone by now and its space is free again.
            const HeapGuard guard(static_cast<uint32_t>(c.expected.size()) * 4, 32);
            ASSERT_EQ(img_LoadPcx(&d, "pic.pcx"), kImgOk);
            EXPECT_TRUE(guard.Intact());
        }
        EXPECT_EQ(d.width, c.file.xmax + 1);
        EXPECT_EQ(d.height, c.file.ymax + 1);
        EXPECT_EQ(pixelsOf(d), c.expected);
        img_FreeImage(&d);
        EXPECT_EQ(HeapUse(), before);
    }
}

// The palettized reader decodes the same indices: index i is colour(i),
// and a pixel the data does not reach is index 0.
TEST_P(PcxKinds, ThePalettizedReaderDecodesTheSameIndices) {
    const PcxCase& c = GetParam();
    // Files with three planes carry no palette, so there are no indices to check.
    if (c.file.planes == 3) return;
    Place(Source::Pack, "pic.pcx", c.file.Build());
    DirtyHeap(4096);
    ImageDescPal p;
    img_InitImage48(&p);
    ASSERT_EQ(img_LoadPcxPalettized(&p, "pic.pcx"), kImgOk);
    ASSERT_EQ(static_cast<size_t>(p.pixelCount), c.expected.size());
    const uint8_t* indices = static_cast<const uint8_t*>(p.pixels);
    // The default palette has i as the red of colour i, so the index can be read back from the
    // expected pixel: colour(200) is 0xFFC83764 and its red byte 0xC8 is 200.
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(indices[i], c.expected[i] == 0 ? 0u : c.expected[i] >> 16 & 0xFF) << "pixel " << i;
    img_FreeImage48(&p);
}

TEST_P(PcxKinds, TheRowReaderGivesTheSameRows) {
    const PcxCase& c = GetParam();
    ExpectRowsRead(img_ReadPcxRows, "pic.pcx", c.file.Build(), c.file.xmax + 1, c.file.ymax + 1, c.expected);
}

// Scan lines of any runs, literals and escapes, cut anywhere: both readers
// against a value-at-a-time decoding of the same bytes.
TEST_F(ImageReader, PcxRunsOfEveryLengthDecodeAsOneValueAtATime) {
    // The fixed seed gives the same files on each run, so the round number in a failure message is
    // enough to find the case again.
    std::mt19937 rng(41);
    for (int round = 0; round < 60; ++round) {
        const uint16_t width = static_cast<uint16_t>(1 + rng() % 70);
        const uint16_t lineBytes = static_cast<uint16_t>(width + rng() % 3);
        const uint16_t height = static_cast<uint16_t>(1 + rng() % 6);
        Bytes data;
        // Counts coded bytes, not pixels: every fourth round aims for half as many as the image
        // has line bytes, the others for as many. Lines of 10 bytes and a height of 4 give 24 or
        // 44. The extra 4 keep data from being empty, which the remainder in the cut below depends
        // on.
        const size_t target = static_cast<size_t>(lineBytes) * height * (round % 4 == 0 ? 1 : 2) / 2 + 4;
        while (data.size() < target) {
            const uint32_t kind = rng() % 8;
            if (kind < 3) {
                // Values from 0xC0 up would be read as run markers, so literals stay below that.
                data.push_back(static_cast<uint8_t>(rng() % 0xC0));  // a literal
            } else {
                // Runs of 0 to 63, short ones most often.
                const uint32_t run = kind < 6 ? rng() % 10 : rng() % 64;
                data.push_back(static_cast<uint8_t>(0xC0 | run));
                data.push_back(static_cast<uint8_t>(rng()));
            }
        }
        if (round % 3 == 0) data.resize(rng() % data.size());  // cut anywhere, mid-run too
        // The reference: one value at a time, runs cut at the line's end.
        std::vector<uint32_t> want(static_cast<size_t>(width) * height, 0);
        size_t at = 0;
        // Starting x at lineBytes lets the first line in. After that, a line that ended early
        // stops the loop, because the data is used up and the remaining rows stay zero.
        for (size_t y = 0, x = lineBytes; y < height && x == lineBytes; ++y) {
            x = 0;
            while (x < lineBytes && at < data.size()) {
                uint8_t b = data[at++];
                size_t run = 1;
                if ((b & 0xC0) == 0xC0) {
                    // A run marker as the very last byte has no value to repeat. Leaving here
                    // keeps x short of the line's end, which ends the outer loop as well.
                    if (at == data.size()) break;
                    run = b & 0x3F;
                    b = data[at++];
                }
                // What is left of a run at the line's end is dropped: with lines of 5 and x at 3,
                // a run of 7 writes two values and loses five. Columns from width up are padding,
                // counted in x but not stored.
                for (size_t k = 0; k < run && x < lineBytes; ++k, ++x)
                    if (x < width) want[y * width + x] = colour(b);
            }
        }
        const Pcx file{.xmax = static_cast<uint16_t>(width - 1),
                       .ymax = static_cast<uint16_t>(height - 1),
                       .lineBytes = lineBytes,
                       .data = data};
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << width << "x" << height
                                        << ", lines of " << lineBytes << ", " << data.size() << " bytes");
        Place(Source::Pack, "pic.pcx", file.Build());
        DirtyHeap(1 << 16);
        ImageDesc d;
        img_InitImage(&d);
        ASSERT_EQ(img_LoadPcx(&d, "pic.pcx"), kImgOk);
        EXPECT_EQ(pixelsOf(d), want);
        img_FreeImage(&d);
        GatheredRows rows;
        // The same file goes through all three readers in each round, so a difference between them
        // shows on identical bytes.
        ASSERT_EQ(img_ReadPcxRows("pic.pcx", rows.Target()), kImgOk);
        EXPECT_EQ(rows.pixels, want);
        ImageDescPal p;
        img_InitImage48(&p);
        ASSERT_EQ(img_LoadPcxPalettized(&p, "pic.pcx"), kImgOk);
        const uint8_t* indices = static_cast<const uint8_t*>(p.pixels);
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(indices[i], want[i] == 0 ? 0u : want[i] >> 16 & 0xFF) << "pixel " << i;
        img_FreeImage48(&p);
    }
}

// A reader whose target refuses the size gives two and no rows, and
// leaves nothing on the heap; a file it cannot find gives one.
TEST_F(ImageReader, RowReadersStopWhereTheTargetRefusesTheSize) {
    Place(Source::Pack, {{"pic.pcx", Pcx{.xmax = 1, .ymax = 1, .data = {1, 2, 3, 4}}.Build()},
                         {"pic.tga", Tga{.width = 2, .height = 2, .data = Bytes(16, 7)}.Build()}});
    const auto before = HeapUse();
    for (bool tga : {false, true}) {
        GatheredRows rows;
        rows.refuse = true;
        EXPECT_EQ(tga ? img_ReadTgaRows("pic.tga", rows.Target()) : img_ReadPcxRows("pic.pcx", rows.Target()),
                  kImgNoMemory);
        EXPECT_EQ(rows.sizes, 1);
        EXPECT_TRUE(rows.given.empty());
        EXPECT_EQ(HeapUse(), before);
        // A fresh target, so that a count of zero proves the reader did not call it for a file it
        // could not find.
        GatheredRows none;
        EXPECT_EQ(
            tga ? img_ReadTgaRows("none.tga", none.Target()) : img_ReadPcxRows("none.pcx", none.Target()),
            kImgNotFound);
        EXPECT_EQ(none.sizes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxKinds, ::testing::ValuesIn(kPcxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageReader, ThePalettizedReaderKeepsIndicesAndTheColoursAsBlueGreenRed) {
    const Pcx file{
        .xmax = 2, .ymax = 1, .lineBytes = 4, .data = pcx_Literal({1, 2, 3, 0xEE, 200, 7, 255, 0xEE})};
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, "pal.pcx", file.Build());
        ImageDescPal d;
        img_InitImage48(&d);
        ASSERT_EQ(img_LoadPcxPalettized(&d, "pal.pcx"), kImgOk);
        ASSERT_EQ(d.pixelCount, 6);
        const uint8_t* indices = static_cast<const uint8_t*>(d.pixels);
        EXPECT_EQ(Bytes(indices, indices + 6), (Bytes{1, 2, 3, 200, 7, 255}));
        // The palette lies in the same block as the indices and starts right after the last one,
        // so it goes away with the pixels.
        ASSERT_EQ(d.palette, indices + 6);
        // The file has three bytes a colour, red first; memory has four, blue first, with a zero
        // at the end. Colour 1 is red 1, green 254, blue 0 and so must be stored as 00 FE 01 00.
        for (uint32_t i : {0u, 1u, 128u, 255u}) {
            const uint32_t c = Pcx::DefaultColour(i);
            EXPECT_EQ(Bytes(d.palette + 4 * i, d.palette + 4 * i + 4),
                      (Bytes{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                             static_cast<uint8_t>(c >> 16), 0}))
                << "colour " << i;
        }
        // None of the six visible indices is 0, so the flag has to be clear.
        EXPECT_EQ(d.flags & kImgHasIndexZero, 0u);
        img_FreeImage48(&d);
    }
}

TEST_F(ImageReader, PcxInfoFromTheSizeAndTheName) {
    struct Info {
        const char* file;
        uint16_t width, height;
        uint8_t fill;
        // The 32-bit loader drops the extension and keeps eight characters. The palettized one
        // keeps the extension and up to 15 characters, so "averylongname.pcx" ends as
        // "averylongname.p".
        const char* name32;
        const char* namePal;
        uint32_t flags32, flagsPal;
        // The sides are handled separately: a power of two gives its log and size minus one as the
        // mask, and other sizes give 0 for both. 100 x 64 therefore has 0 and 0 for the width but
        // 6 and 63 for the height, and lacks the power-of-two flag, which needs both sides.
        uint16_t widthLog2, heightLog2;
        uint32_t widthMask, heightMask;
    };
    const Info infos[] = {
        {"MAPS\\ROCKS.PCX", 256, 128, 1, "ROCKS", "ROCKS.PCX", kImgPowerOfTwo, kImgPowerOfTwo, 8, 7, 255,
         127},
        {"wide.pcx", 100, 64, 0, "wide", "wide.pcx", 0, kImgHasIndexZero, 0, 6, 0, 63},
        {"textures\\averylongname.pcx", 2, 1, 5, "averylon", "averylongname.p", kImgPowerOfTwo,
         kImgPowerOfTwo, 1, 0, 1, 0},
    };
    for (const Info& in : infos) {
        SCOPED_TRACE(in.file);
        Bytes data;
        // Each row is filled on its own because a run is cut at the line's end. One fill over the
        // whole picture would have runs of 63 crossing rows and lose their tails.
        for (uint32_t y = 0; y < in.height; ++y) append(data, pcx_Fill(in.width, in.fill));
        const Pcx file{.xmax = static_cast<uint16_t>(in.width - 1),
                       .ymax = static_cast<uint16_t>(in.height - 1),
                       .lineBytes = in.width,
                       .data = data};
        Place(Source::Loose, in.file, file.Build());
        ImageDesc d;
        img_InitImage(&d);
        ASSERT_EQ(img_LoadPcx(&d, in.file), kImgOk);
        EXPECT_STREQ(d.name, in.name32);
        EXPECT_EQ(d.flags, in.flags32);
        EXPECT_EQ(d.widthLog2, in.widthLog2);
        EXPECT_EQ(d.heightLog2, in.heightLog2);
        EXPECT_EQ(d.widthMask, in.widthMask);
        EXPECT_EQ(d.heightMask, in.heightMask);
        img_FreeImage(&d);
        ImageDescPal p;
        img_InitImage48(&p);
        ASSERT_EQ(img_LoadPcxPalettized(&p, in.file), kImgOk);
        EXPECT_STREQ(p.name, in.namePal);
        EXPECT_EQ(p.flags, in.flagsPal);
        EXPECT_EQ(p.widthMask, in.widthMask);
        EXPECT_EQ(p.heightMask, in.heightMask);
        img_FreeImage48(&p);
    }
}

TEST_F(ImageReader, BadPcxHeadersGiveThreeWithTheOldPixelsReleased) {
    struct Bad {
        const char* name;
        Pcx file;
        bool palettizedToo;
    };
    // The last flag says whether the palettized reader must refuse the file too; it is false for
    // the 24-bit case. The numbers sit on the wrong side of a rule: a width of 10 with 4 bytes a
    // line, a palette file of 130 bytes, and a 24-bit line of 3 x 2049 = 6147 bytes.
    const Bad bads[] = {
        {"fourBitsAPixel", Pcx{.bitsPerPixel = 4, .xmax = 1, .lineBytes = 2, .data = {1, 2}}, true},
        {"xmaxBelowXmin", Pcx{.xmin = 5, .xmax = 3, .lineBytes = 2, .data = {1, 2}}, true},
        {"ymaxBelowYmin", Pcx{.ymin = 2, .xmax = 1, .ymax = 1, .lineBytes = 2, .data = {1, 2}}, true},
        {"lineBytesBelowTheWidth", Pcx{.xmax = 9, .lineBytes = 4, .data = {1, 2, 3, 4}}, true},
        {"paletteImageUnder896Bytes", Pcx{.xmax = 1, .lineBytes = 2, .data = {1, 2}, .palette = false}, true},
        {"lines24PastTheirBuffer", pcx24(2049, 1, 2049, pcx_Fill(3 * 2049, 7)), false},
        {"noHeader", Pcx{.bitsPerPixel = 0, .palette = false}, true},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        Bytes bytes = b.file.Build();
        // Build writes at least the full 128-byte header, so the file has to be cut afterwards to
        // end inside it.
        if (std::string(b.name) == "noHeader") bytes.resize(40);
        Place(Source::Loose, "bad.pcx", bytes);
        // Recorded before the blank image is made, so equality after the failed load also proves
        // that the blank's pixels were released.
        const auto before = HeapUse();
        ImageDesc d;
        img_InitImage(&d);
        img_CreateBlank(&d, 4, 4);
        EXPECT_EQ(img_LoadPcx(&d, "bad.pcx"), kImgUnsupported);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(HeapUse(), before);
        if (!b.palettizedToo) continue;
        ImageDescPal p;
        img_InitImage48(&p);
        img_CreateBlank(&p, 4, 4);
        EXPECT_EQ(img_LoadPcxPalettized(&p, "bad.pcx"), kImgUnsupported);
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_EQ(HeapUse(), before);
    }
}

TEST_F(ImageReader, APaletteFileOfOnlyHeaderAndPaletteHasZeroPixels) {
    Bytes file = Pcx{.xmax = 3, .ymax = 1, .lineBytes = 4}.Build();
    // With no coded data, byte 128 is the marker. Removing it leaves 128 bytes of header and 768
    // of palette, the smallest palette file that is accepted.
    file.erase(file.begin() + 128);  // no marker either: 896 bytes
    ASSERT_EQ(file.size(), 896u);
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, "empty.pcx", file);
        ImageDesc d;
        img_InitImage(&d);
        ASSERT_EQ(img_LoadPcx(&d, "empty.pcx"), kImgOk);
        // Unreached pixels are plain zero and not the palette's colour 0, which would be
        // 0xFF00FF00.
        EXPECT_EQ(pixelsOf(d), std::vector<uint32_t>(8, 0));
        img_FreeImage(&d);
        ImageDescPal p;
        img_InitImage48(&p);
        ASSERT_EQ(img_LoadPcxPalettized(&p, "empty.pcx"), kImgOk);
        const uint8_t* indices = static_cast<const uint8_t*>(p.pixels);
        EXPECT_EQ(Bytes(indices, indices + 8), Bytes(8, 0));
        // Indices the data does not reach count as uses of index 0, so the flag is set although
        // the file names no index at all.
        EXPECT_EQ(p.flags & kImgHasIndexZero, kImgHasIndexZero);
        img_FreeImage48(&p);
    }
}

TEST_F(ImageReader, PcxSizesPastTheFieldsGiveTwo) {
    // The lines are at least as wide as the pictures, so the header passes its checks and the
    // result is two and not three. The last size fits the fields, but the heap cannot hold it.
    const struct {
        uint16_t xmax, ymax, lineBytes;
    } sizes[] = {{40000, 0, 40001}, {0, 39999, 2}, {32766, 32766, 32767}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.xmax + 1 << "x" << s.ymax + 1);
        Place(Source::Loose, "big.pcx",
              Pcx{.xmax = s.xmax, .ymax = s.ymax, .lineBytes = s.lineBytes, .data = {1}}.Build());
        const auto before = HeapUse();
        ImageDesc d;
        img_InitImage(&d);
        EXPECT_EQ(img_LoadPcx(&d, "big.pcx"), kImgNoMemory);
        EXPECT_EQ(d.pixels, nullptr);
        ImageDescPal p;
        img_InitImage48(&p);
        EXPECT_EQ(img_LoadPcxPalettized(&p, "big.pcx"), kImgNoMemory);
        EXPECT_EQ(p.pixels, nullptr);
        EXPECT_EQ(HeapUse(), before);
    }
}

// ---------------------------------------------------------------------------
// The PCX writer

std::vector<uint32_t> pattern(int32_t width, int32_t height) {
    std::vector<uint32_t> p;
    for (int32_t i = 0; i < width * height; ++i) {
        const uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
        // Every third pixel is arbitrary; the others have the top two bits set in all three colour
        // bytes, which the writer must escape. Pixel 1 hashes to 0x9E3779B1 and becomes
        // 0x9EF7F9F1. The alpha varies as well, so a test can see that it is not saved.
        p.push_back((i % 3 == 0 ? v : (v & 0xFF000000u) | 0x00C0C0C0u | (v & 0x3F3F3Fu)));
    }
    return p;
}

// The caller owns the pixels of the returned descriptor and releases them with img_FreeImage. The
// vector must hold no more than width x height values, since its own size decides how much is
// copied.
ImageDesc blankWith(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    ImageDesc d;
    img_InitImage(&d);
    img_CreateBlank(&d, width, height);
    if (d.pixels != nullptr) std::memcpy(d.pixels, pixels.data(), pixels.size() * 4);
    return d;
}

TEST_F(ImageReader, SavedPcxReadsBackAsTheSameColoursOpaque) {
    // 1500 pixels a row need more than a line buffer of 4096 bytes.
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 2}, {65, 2}, {1500, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const std::vector<uint32_t> source = pattern(s.width, s.height);
        ImageDesc d = blankWith(source, s.width, s.height);
        ASSERT_EQ(img_SavePcx(&d, "shot.pcx"), kImgOk);
        img_FreeImage(&d);
        ASSERT_EQ(img_LoadPcx(&d, "shot.pcx"), kImgOk);
        ASSERT_EQ(d.width, s.width);
        ASSERT_EQ(d.height, s.height);
        std::vector<uint32_t> opaque;
        // Three planes have no place for alpha, and the reader makes such pixels opaque, so the
        // source is compared with its alpha set to 0xFF.
        for (uint32_t v : source) opaque.push_back(v | 0xFF000000u);
        EXPECT_EQ(pixelsOf(d), opaque);
        img_FreeImage(&d);
    }
}

// Returns the bytes after the 128-byte header. The writer's three planes need no palette, so these
// bytes are coded lines to the very end. The header is handed out only when asked for.
Bytes savedData(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, Bytes* header = nullptr) {
    ImageDesc d = blankWith(pixels, width, height);
    EXPECT_EQ(img_SavePcx(&d, "out.pcx"), kImgOk);
    img_FreeImage(&d);
    const std::string file = readWholeFile("out.pcx");
    EXPECT_GE(file.size(), 128u);
    if (header != nullptr) *header = Bytes(file.begin(), file.begin() + 128);
    return Bytes(file.begin() + 128, file.end());
}

TEST_F(ImageReader, SavedPcxHeaderAndPaddedPlanes) {
    Bytes header;
    // Three pixels make lines of 4 bytes: the reds 1, 4, 7 and a zero to pad, then the greens and
    // the blues the same way. All values are below 0xC0 and differ from their neighbours, so they
    // stand uncoded.
    EXPECT_EQ(savedData({0xFF010203, 0xFF040506, 0xFF070809}, 3, 1, &header),
              (Bytes{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0}));
    // The comparison covers all 128 bytes, so a field not set here must be zero in the saved file.
    Bytes expected(128, 0);
    expected[0] = 10;
    expected[1] = 5;
    expected[2] = 1;
    expected[3] = 8;
    put16(expected, 8, 2);    // xmax
    put16(expected, 10, 0);   // ymax
    put16(expected, 12, 75);  // resolution
    put16(expected, 14, 75);
    expected[65] = 3;
    put16(expected, 66, 4);  // bytes per line: the width rounded up to even
    put16(expected, 68, 1);
    EXPECT_EQ(header, expected);
}

TEST_F(ImageReader, SavedPcxRunsAndEscapes) {
    // A run may cross from one plane to the next but not from one row to the next. Two pixels of
    // 0x070707 give six equal bytes, hence 0xC6, 0x07. For 64 equal values the run of 63 is 0xFF,
    // and the one left is below 0xC0, so it goes out as a bare literal.
    const struct {
        const char* name;
        std::vector<uint32_t> pixels;
        int32_t width;
        Bytes data;
    } cases[] = {
        {"aRunOf64Is63AndOne",
         std::vector<uint32_t>(64, 0x00102030),
         64,
         {0xFF, 0x10, 0x10, 0xFF, 0x20, 0x20, 0xFF, 0x30, 0x30}},
        {"a0xC5AloneIsEscaped", {0x00C50102, 0x00030405}, 2, {0xC1, 0xC5, 0x03, 0x01, 0x04, 0x02, 0x05}},
        {"aRunEndsWithItsLine", {0x00070707, 0x00070707}, 2, {0xC6, 0x07}},
        {"theOddWidthsPadRunsOn", {0x00000000}, 1, {0xC6, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is saved twice to show where runs stop: two rows of six sevens must give 0xC6,
        // 0x07 twice, where a run carried over would give 0xCC, 0x07 once.
        std::vector<uint32_t> twoRows = c.pixels;
        twoRows.insert(twoRows.end(), c.pixels.begin(), c.pixels.end());
        Bytes both = c.data;
        append(both, c.data);
        EXPECT_EQ(savedData(twoRows, c.width, 2), both);
    }
}

TEST_F(ImageReader, SavePcxFailures) {
    ImageDesc none;
    img_InitImage(&none);
    EXPECT_EQ(img_SavePcx(&none, "none.pcx"), kImgNoMemory);
    // An empty result means that nothing was written under that name: the missing pixels are
    // noticed before any output.
    EXPECT_EQ(readWholeFile("none.pcx"), "");

    ImageDesc d = blankWith({1, 2}, 2, 1);
    EXPECT_EQ(img_SavePcx(&d, "no_such_folder/out.pcx"), kImgNotFound);
    img_FreeImage(&d);

    // The line buffer comes from SYSMEM, sized from the width: 32767 pixels
    // need more than it holds.
    d = blankWith(std::vector<uint32_t>(32767, 7), 32767, 1);
    // The pixels themselves, 131068 bytes, fit the main heap, so the failure below comes from the
    // line buffer.
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(img_SavePcx(&d, "wide.pcx"), kImgUnsupported);
    // The header is already in the file when the line buffer is refused, so a failed save can
    // leave a file of 128 bytes behind.
    EXPECT_EQ(readWholeFile("wide.pcx").size(), 128u);
    img_FreeImage(&d);
}

// ---------------------------------------------------------------------------
// Descriptors, raw files

TEST_F(ImageReader, BlankImagesAndTheirRelease) {
    const auto start = HeapUse();
    DirtyHeap(4096);
    ImageDesc d;
    img_InitImage(&d);
    img_CreateBlank(&d, 3, 5);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 5);
    EXPECT_EQ(d.pixelCount, 15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.pixels) % 32, 0u);
    EXPECT_EQ(pixelsOf(d), std::vector<uint32_t>(15, 0));
    // 40000 does not fit the 16-bit width. The old pixels are released all the same, so the
    // descriptor ends up with none and heap use is back at the start.
    img_CreateBlank(&d, 40000, 2);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(HeapUse(), start);
    img_CreateBlank(&d, 2, 2);
    // Filling the name shows that the release clears the whole descriptor and not just its pixel
    // fields; the comparison with a zeroed one covers every byte.
    std::memset(d.name, 'n', sizeof d.name);
    img_FreeImage(&d);
    EXPECT_EQ(HeapUse(), start);
    const ImageDesc zero{};
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);
}

TEST_F(ImageReader, RawFilesComeUnchanged) {
    Bytes bytes;
    // Multiples of 7 pass through all 256 byte values before repeating, so a changed or shifted
    // byte shows.
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, "data\\height.raw", bytes);
        ImageDesc d;
        img_InitImage(&d);
        // A raw file carries no size, so the loader leaves the width and height to the caller and
        // sets pixelCount to the number of bytes: 1000 here, not 7 x 9.
        d.width = 7;
        d.height = 9;
        ASSERT_EQ(img_LoadRawFile(&d, "data\\height.raw"), kImgOk);
        EXPECT_EQ(d.pixelCount, 1000);
        EXPECT_EQ(d.width, 7);
        EXPECT_EQ(d.height, 9);
        EXPECT_STREQ(d.name, "");
        const uint8_t* p = static_cast<const uint8_t*>(d.pixels);
        EXPECT_EQ(Bytes(p, p + 1000), bytes);
        img_FreeImage(&d);
    }
    Place(Source::Loose, "big.raw", Bytes(0x180000, 1));  // more than the main heap
    ImageDesc d;
    img_InitImage(&d);
    EXPECT_EQ(img_LoadRawFile(&d, "big.raw"), kImgNoMemory);
    EXPECT_EQ(d.pixels, nullptr);
}

}  // namespace
